#pragma once

#include "reactive/Observable.h"
#include "reactive/Scheduler.h"

namespace rx {

struct ObserveOnOperator {
    SchedulerPtr scheduler;

    template <class T>
    Observable<T> operator()(const Observable<T>& source) const
    {
        return Observable<T>::create([source, scheduler = scheduler](typename Observable<T>::Observer observer) {
            return source.subscribe([scheduler, observer = std::move(observer)](const T& value) {
                scheduler->schedule([observer, value] { observer(value); });
            });
        });
    }
};

// Every value delivered through `scheduler` (in order, as the scheduler is FIFO). With
// MainScheduler::instance() values arrive on the main thread, never inside the sender's call.
// A value still in the scheduler when the subscription is disposed is dropped.
inline ObserveOnOperator observeOn(SchedulerPtr scheduler) { return {std::move(scheduler)}; }

} // namespace rx
