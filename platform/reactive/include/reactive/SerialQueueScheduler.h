#pragma once

#include "reactive/Scheduler.h"

#include "dispatch/SerialQueue.h"

#include <memory>

namespace rx {

// A serial queue as a scheduler: work runs asynchronously on the queue, in FIFO order.
class SerialQueueScheduler : public Scheduler {
public:
    explicit SerialQueueScheduler(std::shared_ptr<dispatch::SerialQueue> queue);

    void schedule(std::function<void()> work) override;
    void scheduleAfter(std::chrono::milliseconds delay, std::function<void()> work) override;

    const std::shared_ptr<dispatch::SerialQueue>& queue() const { return m_queue; }

private:
    std::shared_ptr<dispatch::SerialQueue> m_queue;
};

} // namespace rx
