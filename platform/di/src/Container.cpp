/*
 * Keeps factories and container-scoped instances in maps keyed by type under one recursive mutex.
 * Each top-level resolve supplies its own graph cache and in-progress stack through the Resolver,
 * so a factory that resolves further types re-enters the lock.
 */
#include "di/Container.h"

#include "di/TypeName.h"

#include <QtGlobal>

#include <algorithm>

namespace di {

void Container::registerErased(std::type_index key, ErasedFactory factory, Scope scope)
{
    std::lock_guard lock(m_mutex);
    m_registrations.insert_or_assign(key, Registration{std::move(factory), scope});
    // A replaced factory must not be shadowed by an instance that the old one made.
    m_kept.erase(key);
}

bool Container::isRegisteredErased(std::type_index key) const
{
    std::lock_guard lock(m_mutex);
    return m_registrations.contains(key);
}

std::shared_ptr<void> Container::resolveErased(std::type_index key, Resolver& resolver)
{
    std::lock_guard lock(m_mutex);
    const auto registration = m_registrations.find(key);
    if (registration == m_registrations.end())
        qFatal("di::Container: nothing is registered for %s", qPrintable(typeName(key)));

    const Scope scope = registration->second.scope;
    auto& cache = scope == Scope::Container ? m_kept : resolver.m_graph.instances;
    if (const auto found = cache.find(key); found != cache.end())
        return found->second;

    auto& inProgress = resolver.m_graph.inProgress;
    // A type still on the stack is being made by an outer factory: for A needing B needing A, the
    // stack is [A, B] when A is asked for again.
    if (std::ranges::find(inProgress, key) != inProgress.end())
        qFatal("di::Container: %s depends on itself", qPrintable(typeName(key)));
    inProgress.push_back(key);
    // A copy: the factory may re-register types and so invalidate the map entry.
    const ErasedFactory factory = registration->second.factory;
    std::shared_ptr<void> instance = factory(resolver);
    inProgress.pop_back();

    // A null result is not cached, so that factory runs again on the next request for the type.
    if (instance)
        (scope == Scope::Container ? m_kept : resolver.m_graph.instances)[key] = instance;
    return instance;
}

} // namespace di
