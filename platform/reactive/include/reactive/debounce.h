#pragma once

#include "reactive/detail/TimedOperator.h"

#include <cstdint>
#include <mutex>
#include <optional>

namespace rx {

namespace detail {

template <class T>
class DebounceState : public TimedState<T, DebounceState<T>> {
public:
    using TimedState<T, DebounceState<T>>::TimedState;

    void onValue(const T& value)
    {
        std::uint64_t generation = 0;
        {
            std::lock_guard lock(m_mutex);
            m_pending = value;
            generation = ++m_generation;
        }
        this->afterInterval([generation](DebounceState& self) { self.fire(generation); });
    }

private:
    void fire(std::uint64_t generation)
    {
        std::optional<T> value;
        {
            std::lock_guard lock(m_mutex);
            if (generation != m_generation || !m_pending)
                return; // a newer value restarted the quiet period
            value.swap(m_pending);
        }
        this->m_observer(*value);
    }

    std::mutex m_mutex;
    std::optional<T> m_pending;
    std::uint64_t m_generation = 0;
};

} // namespace detail

using DebounceOperator = detail::TimedOperator<detail::DebounceState>;

// The last value of each burst, once `quiet` has passed without a newer one; delivered through
// `scheduler`.
inline DebounceOperator debounce(std::chrono::milliseconds quiet, SchedulerPtr scheduler)
{
    return {quiet, std::move(scheduler)};
}

} // namespace rx
