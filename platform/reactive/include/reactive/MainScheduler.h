#pragma once

#include "reactive/Scheduler.h"

namespace rx {

// The main queue as a scheduler: work always runs on a later turn of the main event loop,
// never inside the sender's call, even when the sender is on the main thread.
class MainScheduler : public Scheduler {
public:
    static SchedulerPtr instance();

    void schedule(std::function<void()> work) override;
    void scheduleAfter(std::chrono::milliseconds delay, std::function<void()> work) override;
};

} // namespace rx
