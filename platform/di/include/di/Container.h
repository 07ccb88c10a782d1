#pragma once

#include "di/Scope.h"

#include <functional>
#include <memory>
#include <mutex>
#include <typeindex>
#include <unordered_map>
#include <vector>

namespace di {

class Container;

// Handed to factories: resolves collaborators within the resolution that is running.
class Resolver {
public:
    template <class T>
    std::shared_ptr<T> resolve();

private:
    friend class Container;
    struct Graph {
        std::unordered_map<std::type_index, std::shared_ptr<void>> instances;
        std::vector<std::type_index> inProgress;
    };

    Resolver(Container& container, Graph& graph) : m_container(container), m_graph(graph) {}

    Container& m_container;
    Graph& m_graph;
};

// A dependency-injection container: factories registered under a type key, resolved by
// that key. Safe to use from any thread; a resolution holds the container's (recursive)
// lock while its factories run, so factories may resolve further types.
//
// Resolving a type that has no registration, or one that depends on itself, is a
// programming error and stops the program with a message naming the type.
class Container {
public:
    template <class T>
    using Factory = std::function<std::shared_ptr<T>(Resolver&)>;

    Container() = default;
    Container(const Container&) = delete;
    Container& operator=(const Container&) = delete;

    // Registers (or replaces, forgetting any instance kept for T) the factory for T.
    template <class T>
    void registerFactory(Factory<T> factory, Scope scope = Scope::Graph)
    {
        registerErased(typeid(T), [factory = std::move(factory)](Resolver& resolver) -> std::shared_ptr<void> {
            return factory(resolver);
        }, scope);
    }

    template <class T>
    std::shared_ptr<T> resolve()
    {
        Resolver::Graph graph;
        Resolver resolver(*this, graph);
        return resolver.resolve<T>();
    }

    template <class T>
    bool isRegistered() const
    {
        return isRegisteredErased(typeid(T));
    }

private:
    friend class Resolver;
    using ErasedFactory = std::function<std::shared_ptr<void>(Resolver&)>;
    struct Registration {
        ErasedFactory factory;
        Scope scope = Scope::Graph;
    };

    void registerErased(std::type_index key, ErasedFactory factory, Scope scope);
    bool isRegisteredErased(std::type_index key) const;
    std::shared_ptr<void> resolveErased(std::type_index key, Resolver& resolver);

    mutable std::recursive_mutex m_mutex;
    std::unordered_map<std::type_index, Registration> m_registrations;
    std::unordered_map<std::type_index, std::shared_ptr<void>> m_kept;
};

template <class T>
std::shared_ptr<T> Resolver::resolve()
{
    return std::static_pointer_cast<T>(m_container.resolveErased(typeid(T), *this));
}

} // namespace di
