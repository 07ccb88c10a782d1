/*
 * Binds the scheduler interface to dispatch queues: the main scheduler posts work to the process's
 * main queue, and a serial queue scheduler posts to the queue it was given.
 */
#include "reactive/MainScheduler.h"
#include "reactive/SerialQueueScheduler.h"

#include "dispatch/MainQueue.h"

namespace rx {

Scheduler::~Scheduler() = default;

SchedulerPtr MainScheduler::instance()
{
    // This is a function-local static, so every call returns the same instance, made thread-safely
    // on first use.
    static const SchedulerPtr scheduler = std::make_shared<MainScheduler>();
    return scheduler;
}

void MainScheduler::schedule(std::function<void()> work) { dispatch::MainQueue::async(std::move(work)); }

void MainScheduler::scheduleAfter(std::chrono::milliseconds delay, std::function<void()> work)
{
    dispatch::MainQueue::asyncAfter(delay, std::move(work));
}

SerialQueueScheduler::SerialQueueScheduler(std::shared_ptr<dispatch::SerialQueue> queue)
    : m_queue(std::move(queue))
{
}

void SerialQueueScheduler::schedule(std::function<void()> work) { m_queue->async(std::move(work)); }

void SerialQueueScheduler::scheduleAfter(std::chrono::milliseconds delay, std::function<void()> work)
{
    m_queue->asyncAfter(delay, std::move(work));
}

} // namespace rx
