#include "di/Container.h"

#include "di/TypeName.h"

#include <QtGlobal>

#include <algorithm>

namespace di {

void Container::registerErased(std::type_index key, ErasedFactory factory, Scope scope)
{
    std::lock_guard lock(mutex_);
    registrations_.insert_or_assign(key, Registration{std::move(factory), scope});
    kept_.erase(key);
}

bool Container::isRegisteredErased(std::type_index key) const
{
    std::lock_guard lock(mutex_);
    return registrations_.contains(key);
}

std::shared_ptr<void> Container::resolveErased(std::type_index key, Resolver& resolver)
{
    std::lock_guard lock(mutex_);
    const auto registration = registrations_.find(key);
    if (registration == registrations_.end())
        qFatal("di::Container: nothing is registered for %s", qPrintable(typeName(key)));

    const Scope scope = registration->second.scope;
    auto& cache = scope == Scope::Container ? kept_ : resolver.graph_.instances;
    if (const auto found = cache.find(key); found != cache.end())
        return found->second;

    auto& inProgress = resolver.graph_.inProgress;
    if (std::ranges::find(inProgress, key) != inProgress.end())
        qFatal("di::Container: %s depends on itself", qPrintable(typeName(key)));
    inProgress.push_back(key);
    // A copy: the factory may re-register types and so invalidate the map entry.
    const ErasedFactory factory = registration->second.factory;
    std::shared_ptr<void> instance = factory(resolver);
    inProgress.pop_back();

    if (instance)
        (scope == Scope::Container ? kept_ : resolver.graph_.instances)[key] = instance;
    return instance;
}

} // namespace di
