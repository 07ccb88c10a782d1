#pragma once

#include <chrono>
#include <functional>
#include <memory>

namespace rx {

// Where and when operators such as observeOn, debounce and throttleLatest run their work.
// Implementations run scheduled work in FIFO order.
class Scheduler {
public:
    virtual ~Scheduler();
    virtual void schedule(std::function<void()> work) = 0;
    virtual void scheduleAfter(std::chrono::milliseconds delay, std::function<void()> work) = 0;
};

using SchedulerPtr = std::shared_ptr<Scheduler>;

} // namespace rx
