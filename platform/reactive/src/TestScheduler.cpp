/*
 * A virtual-time scheduler: work waits in a queue ordered by due time and then by scheduling
 * order, and runs only when advanceTo, advanceBy or run moves the clock.
 */
#include "reactive/TestScheduler.h"

#include <algorithm>

namespace rx {

void TestScheduler::schedule(std::function<void()> work) { scheduleAfter(std::chrono::milliseconds(0), std::move(work)); }

void TestScheduler::scheduleAfter(std::chrono::milliseconds delay, std::function<void()> work)
{
    if (!work)
        return;
    std::lock_guard lock(m_mutex);
    // A negative delay counts as zero, so work is never due before now.
    const auto due = m_now + std::max(delay, std::chrono::milliseconds(0));
    m_queue.emplace(std::make_pair(due, m_sequence++), std::move(work));
}

std::chrono::milliseconds TestScheduler::now() const
{
    std::lock_guard lock(m_mutex);
    return m_now;
}

void TestScheduler::advanceBy(std::chrono::milliseconds delta) { advanceTo(now() + delta); }

void TestScheduler::advanceTo(std::chrono::milliseconds time)
{
    // The lock is released before each work runs so that it can schedule more; new work due by
    // `time` still runs in this call, e.g. when advancing to 10, work at 3 that schedules 5 ahead
    // runs at 8.
    for (;;) {
        std::function<void()> work;
        {
            std::lock_guard lock(m_mutex);
            if (m_queue.empty() || m_queue.begin()->first.first > time) {
                m_now = std::max(m_now, time);
                return;
            }
            auto first = m_queue.begin();
            m_now = std::max(m_now, first->first.first);
            work = std::move(first->second);
            m_queue.erase(first);
        }
        work();
    }
}

void TestScheduler::run() { advanceTo(now()); }

std::size_t TestScheduler::pendingCount() const
{
    std::lock_guard lock(m_mutex);
    return m_queue.size();
}

} // namespace rx
