#pragma once

#include "reactive/detail/OrderedDelivery.h"
#include "reactive/detail/TimedOperator.h"

#include <cstdint>
#include <mutex>
#include <optional>

namespace rx {

namespace detail {

template <class T>
class ThrottleLatestState : public TimedState<T, ThrottleLatestState<T>> {
public:
    using TimedState<T, ThrottleLatestState<T>>::TimedState;

    void onValue(const T& value)
    {
        std::uint64_t stamp = 0;
        {
            std::lock_guard lock(m_mutex);
            stamp = ++m_stamp;
            if (m_throttling) {
                m_held = value;
                m_heldStamp = stamp;
                return;
            }
            m_throttling = true;
        }
        startInterval();
        m_order.deliver(stamp, [&] { this->m_observer(value); });
    }

private:
    void startInterval()
    {
        this->afterInterval([](ThrottleLatestState& self) { self.intervalEnded(); });
    }

    void intervalEnded()
    {
        std::optional<T> value;
        std::uint64_t stamp = 0;
        {
            std::lock_guard lock(m_mutex);
            if (!m_held) {
                m_throttling = false;
                return;
            }
            value.swap(m_held);
            stamp = m_heldStamp;
        }
        startInterval(); // the held value's delivery opens the next interval
        m_order.deliver(stamp, [&] { this->m_observer(*value); });
    }

    std::mutex m_mutex;
    bool m_throttling = false;
    std::optional<T> m_held;
    std::uint64_t m_heldStamp = 0;
    std::uint64_t m_stamp = 0;
    OrderedDelivery m_order;
};

} // namespace detail

using ThrottleLatestOperator = detail::TimedOperator<detail::ThrottleLatestState>;

// At most one value per `interval`, keeping the latest: a value arriving while no interval runs
// passes at once (on the sender's thread) and starts an interval; values arriving during an
// interval are held, and the latest of them passes when it ends (through `scheduler`), starting
// the next interval.
inline ThrottleLatestOperator throttleLatest(std::chrono::milliseconds interval, SchedulerPtr scheduler)
{
    return {interval, std::move(scheduler)};
}

} // namespace rx
