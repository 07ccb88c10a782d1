#pragma once

#include "reactive/Observable.h"
#include "reactive/Scheduler.h"

#include <chrono>
#include <memory>

namespace rx::detail {

// Per-subscription state of an operator that waits on a scheduler (debounce, throttleLatest).
// Timers hold the state weakly: once the subscription ends, pending timers do nothing.
template <class T, class Derived>
class TimedState : public std::enable_shared_from_this<Derived> {
public:
    TimedState(std::chrono::milliseconds interval, SchedulerPtr scheduler, typename Observable<T>::Observer observer)
        : m_interval(interval)
        , m_scheduler(std::move(scheduler))
        , m_observer(std::move(observer))
    {
    }

protected:
    // Calls `member` on this state once the interval has passed, if the state still exists.
    template <class Member>
    void afterInterval(Member member)
    {
        m_scheduler->scheduleAfter(m_interval, [weak = this->weak_from_this(), member] {
            if (auto self = weak.lock())
                member(*self);
        });
    }

    const std::chrono::milliseconds m_interval;
    const SchedulerPtr m_scheduler;
    const typename Observable<T>::Observer m_observer;
};

// The operator object: one State<T> per subscription, fed every upstream value.
template <template <class> class State>
struct TimedOperator {
    std::chrono::milliseconds interval;
    SchedulerPtr scheduler;

    template <class T>
    Observable<T> operator()(const Observable<T>& source) const
    {
        return Observable<T>::create([source, interval = interval, scheduler = scheduler](typename Observable<T>::Observer observer) {
            auto state = std::make_shared<State<T>>(interval, scheduler, std::move(observer));
            return source.subscribe([state](const T& value) { state->onValue(value); });
        });
    }
};

} // namespace rx::detail
