/*
 * Checks that dispatch::background still runs a task queued after 64 Utility tasks that are all
 * blocked on a condition variable. It also checks that the task runs off the main queue. Each
 * blocked task waits for the release flag, and the test sets that flag before returning, so the
 * tasks finish while the locals they use are still alive.
 */
#include "dispatch/Background.h"
#include "dispatch/MainQueue.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>

using namespace std::chrono_literals;

TEST(Background, ManyBlockingTasksDoNotStarveALaterOne)
{
    std::mutex mutex;
    std::condition_variable changed;
    bool release = false;
    int blocked = 0;
    bool lateRan = false;
    constexpr int blockers = 64;
    for (int i = 0; i < blockers; ++i) {
        dispatch::background([&] {
            std::unique_lock lock(mutex);
            ++blocked;
            changed.notify_all();
            // Waiting releases the mutex, so the other blockers and the late task can take it.
            changed.wait(lock, [&] { return release; });
            --blocked;
            changed.notify_all();
        }, dispatch::QoS::Utility);
    }
    dispatch::background([&] {
        EXPECT_FALSE(dispatch::MainQueue::isCurrent());
        std::lock_guard lock(mutex);
        lateRan = true;
        changed.notify_all();
    }, dispatch::QoS::Utility);

    std::unique_lock lock(mutex);
    // The test waits up to ten seconds for the late task to have run while all 64 blockers are
    // inside their wait at the same time.
    const bool allRan = changed.wait_for(lock, 10s, [&] { return lateRan && blocked == blockers; });
    // The release flag is set whether or not that wait succeeded, so every blocker returns before
    // the test's locals go away.
    release = true;
    changed.notify_all();
    changed.wait_for(lock, 10s, [&] { return blocked == 0; });
    EXPECT_TRUE(allRan) << "blocked tasks: " << blocked << ", late task ran: " << lateRan;
    EXPECT_EQ(blocked, 0);
}
