#pragma once

#include "reactive/Observable.h"
#include "reactive/detail/OrderedDelivery.h"

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace rx::detail {

// Shared state of a subject: the observers and, for a value subject, the current value.
// Observers are called outside the state lock, each by one thread at a time (OrderedDelivery).
// A value subject stamps every value, so an observer never gets a value older than one it already
// got: with senders on several threads, the last value an observer sees is the current one.
template <class T>
class SubjectState : public std::enable_shared_from_this<SubjectState<T>> {
public:
    using Observer = typename Observable<T>::Observer;

    explicit SubjectState(std::optional<T> initial = std::nullopt)
        : m_value(std::move(initial))
        , m_stamp(m_value ? 1 : 0)
    {
    }

    // Sends `value` to every observer; a value subject also keeps it as its current value.
    void publish(const T& value)
    {
        std::vector<std::shared_ptr<Entry>> targets;
        std::uint64_t stamp = 0;
        {
            std::lock_guard lock(m_mutex);
            if (m_value) {
                *m_value = value;
                stamp = ++m_stamp;
            }
            targets.reserve(m_observers.size());
            for (const auto& [id, entry] : m_observers)
                targets.push_back(entry);
        }
        for (const auto& entry : targets)
            entry->deliver(value, stamp);
    }

    T value() const
    {
        std::lock_guard lock(m_mutex);
        return *m_value;
    }

    // Adds an observer; a value subject replays its current value to it before returning.
    Subscription subscribe(Observer observer)
    {
        auto entry = std::make_shared<Entry>(std::move(observer));
        std::optional<T> replay;
        std::uint64_t stamp = 0;
        std::uint64_t id = 0;
        {
            std::lock_guard lock(m_mutex);
            id = m_nextId++;
            m_observers.emplace(id, entry);
            replay = m_value;
            stamp = m_stamp;
        }
        Subscription subscription([weak = this->weak_from_this(), id] {
            if (auto self = weak.lock()) {
                std::lock_guard lock(self->m_mutex);
                self->m_observers.erase(id);
            }
        });
        if (replay)
            entry->deliver(*replay, stamp);
        return subscription;
    }

    std::size_t observerCount() const
    {
        std::lock_guard lock(m_mutex);
        return m_observers.size();
    }

private:
    struct Entry {
        explicit Entry(Observer o)
            : observer(std::move(o))
        {
        }

        void deliver(const T& value, std::uint64_t stamp)
        {
            order.deliver(stamp, [&] { observer(value); });
        }

        Observer observer;
        OrderedDelivery order;
    };

    mutable std::mutex m_mutex;
    std::optional<T> m_value;
    std::uint64_t m_stamp = 0;
    std::uint64_t m_nextId = 0;
    std::map<std::uint64_t, std::shared_ptr<Entry>> m_observers;
};

} // namespace rx::detail
