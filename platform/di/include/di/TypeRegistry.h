#pragma once

#include <any>
#include <cstddef>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <typeindex>
#include <unordered_map>

namespace di {

// Maps a protocol (an abstract class) to the initialiser of the class that implements it,
// so that callers can make instances while seeing only the protocol. Each protocol
// declares its initialiser's shape:
//
//     class NetworkLayer {
//     public:
//         using Initializer = std::function<std::shared_ptr<NetworkLayer>()>;
//         ...
//     };
//
// Build it once, then read it from any thread.
class TypeRegistry {
public:
    // Adds (or replaces) the initialiser for Protocol.
    template <class Protocol>
    void add(typename Protocol::Initializer init)
    {
        std::unique_lock lock(m_mutex);
        m_entries.insert_or_assign(std::type_index(typeid(Protocol)), std::any(std::move(init)));
    }

    // The initialiser for Protocol, or nullopt when none was added.
    template <class Protocol>
    std::optional<typename Protocol::Initializer> lookup() const
    {
        std::shared_lock lock(m_mutex);
        const auto found = m_entries.find(std::type_index(typeid(Protocol)));
        if (found == m_entries.end())
            return std::nullopt;
        return std::any_cast<const typename Protocol::Initializer&>(found->second);
    }

    std::size_t size() const;

private:
    mutable std::shared_mutex m_mutex;
    std::unordered_map<std::type_index, std::any> m_entries;
};

} // namespace di
