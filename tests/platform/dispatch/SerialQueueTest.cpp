/*
 * Tests for dispatch::SerialQueue. They check that the queue keeps its label and QoS. Tasks sent
 * from many threads must run one at a time and keep each sender's order. Delayed tasks must run by
 * due time. sync must wait for earlier work and return values, and must run inline when called
 * from the queue itself. Exceptions must reach sync callers without stopping the queue.
 * Destruction must run queued immediate work, drop far-off delayed work, and not deadlock when
 * done from the queue's own task. Each test syncs or waits before checking, so that all submitted
 * work has finished.
 */
#include "dispatch/SerialQueue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

using namespace std::chrono_literals;
using dispatch::SerialQueue;

TEST(SerialQueue, KeepsLabelAndQoS)
{
    SerialQueue queue(QStringLiteral("realm.database.queue"), dispatch::QoS::Utility);
    EXPECT_EQ(queue.label(), QStringLiteral("realm.database.queue"));
    EXPECT_EQ(queue.qos(), dispatch::QoS::Utility);
    EXPECT_FALSE(queue.isCurrent());
    // isCurrent is false on the test thread but true inside a task run through syncResult.
    EXPECT_TRUE(queue.syncResult([&] { return queue.isCurrent(); }));
}

TEST(SerialQueue, ConcurrentSendersGetSerialFifoExecution)
{
    SerialQueue queue(QStringLiteral("test.fifo"));
    constexpr int senders = 8;
    constexpr int perSender = 500;
    std::atomic<int> inside{0};
    std::atomic<int> overlaps{0};
    std::atomic<int> offQueue{0};
    // No lock is needed because the test also proves that no two tasks overlap.
    std::vector<std::vector<int>> seen(senders); // touched only on the queue
    std::vector<std::thread> threads;
    for (int s = 0; s < senders; ++s) {
        threads.emplace_back([&, s] {
            for (int i = 0; i < perSender; ++i)
                queue.async([&, s, i] {
                    // A nonzero value before the increment means another task was still running.
                    if (inside.fetch_add(1) != 0)
                        ++overlaps;
                    if (!queue.isCurrent())
                        ++offQueue;
                    seen[s].push_back(i);
                    // Every 50th task sleeps 100 µs so that a second worker, if there were one,
                    // would have time to enter.
                    if (i % 50 == 0)
                        std::this_thread::sleep_for(100us); // widen the window for an overlap
                    inside.fetch_sub(1);
                });
        });
    }
    for (auto& t : threads)
        t.join();
    // After the joins all 4000 tasks have been submitted, so this empty sync returns only once
    // every one of them has run.
    queue.sync([] {});
    EXPECT_EQ(overlaps.load(), 0);
    EXPECT_EQ(offQueue.load(), 0);
    for (int s = 0; s < senders; ++s) {
        // Order holds per sender, but the eight senders may interleave freely with each other.
        ASSERT_EQ(seen[s].size(), static_cast<size_t>(perSender));
        for (int i = 0; i < perSender; ++i)
            ASSERT_EQ(seen[s][i], i) << "sender " << s;
    }
}

TEST(SerialQueue, AsyncAfterRunsByDueTimeAfterTheDelay)
{
    SerialQueue queue(QStringLiteral("test.after"));
    std::mutex mutex;
    std::vector<std::pair<char, std::chrono::steady_clock::duration>> ran;
    const auto start = std::chrono::steady_clock::now();
    auto record = [&](char name) {
        return [&, name] {
            std::lock_guard lock(mutex);
            ran.emplace_back(name, std::chrono::steady_clock::now() - start);
        };
    };
    // d has no delay and runs first. b and c share the 40 ms delay and keep their submission
    // order. a is due last at 120 ms, which gives "dbca".
    queue.asyncAfter(120ms, record('a'));
    queue.asyncAfter(40ms, record('b'));
    queue.asyncAfter(40ms, record('c'));
    queue.async(record('d'));
    // The sleep outlasts the longest delay, and the sync makes sure the last task has finished
    // before the lock is taken.
    std::this_thread::sleep_for(250ms);
    queue.sync([] {});
    std::lock_guard lock(mutex);
    ASSERT_EQ(ran.size(), 4u);
    const std::string order{ran[0].first, ran[1].first, ran[2].first, ran[3].first};
    EXPECT_EQ(order, "dbca");
    // The 2 ms below each delay allows for clock granularity.
    EXPECT_GE(ran[1].second, 38ms);
    EXPECT_GE(ran[3].second, 118ms);
}

TEST(SerialQueue, SyncWaitsForEarlierWorkAndReturnsValues)
{
    SerialQueue queue(QStringLiteral("test.sync"));
    int counter = 0; // touched only on the queue
    for (int i = 0; i < 100; ++i)
        queue.async([&] {
            std::this_thread::sleep_for(10us);
            ++counter;
        });
    // The 100 earlier tasks all run first, so counter reads 100 without any lock.
    EXPECT_EQ(queue.syncResult([&] { return counter; }), 100);
    EXPECT_EQ(queue.syncResult([] { return std::string("text"); }), "text");
    // A move-only result type must pass through syncResult.
    auto owned = queue.syncResult([] { return std::make_unique<int>(7); });
    ASSERT_TRUE(owned);
    EXPECT_EQ(*owned, 7);
    bool ran = false;
    queue.syncResult([&] { ran = true; });
    EXPECT_TRUE(ran);
}

TEST(SerialQueue, SyncFromTheQueueItselfRunsInline)
{
    SerialQueue queue(QStringLiteral("test.reentrant"));
    std::promise<std::vector<int>> result;
    queue.async([&] {
        std::vector<int> order;
        order.push_back(1);
        // This sync runs on the queue's own thread, which is busy with this very task, so it must
        // run inline instead of waiting.
        queue.sync([&] { order.push_back(2); });
        order.push_back(queue.syncResult([&] { return queue.syncResult([] { return 3; }); }));
        result.set_value(order);
    });
    auto future = result.get_future();
    // The 5 s bound turns a deadlock into a test failure instead of a hang.
    ASSERT_EQ(future.wait_for(5s), std::future_status::ready) << "nested sync deadlocked";
    EXPECT_EQ(future.get(), (std::vector<int>{1, 2, 3}));
}

TEST(SerialQueue, ExceptionsReachSyncCallersAndDoNotStopTheQueue)
{
    SerialQueue queue(QStringLiteral("test.throw"));
    // No caller receives this exception, and the queue must survive it.
    queue.async([] { throw std::runtime_error("async failure"); });
    // sync rethrows the task's exception in the calling thread.
    EXPECT_THROW(queue.sync([] { throw std::runtime_error("sync failure"); }), std::runtime_error);
    EXPECT_EQ(queue.syncResult([] { return 1; }), 1);
}

TEST(SerialQueue, DestructorRunsQueuedWorkThenJoins)
{
    std::atomic<int> ran{0};
    std::atomic<bool> delayedRan{false};
    {
        SerialQueue queue(QStringLiteral("test.drain"));
        // The 50 ms sleep keeps the 200 increments pending when the destructor starts, so the
        // drain is really exercised.
        queue.async([] { std::this_thread::sleep_for(50ms); });
        for (int i = 0; i < 200; ++i)
            queue.async([&] { ++ran; });
        // This task is still 10 s from due when the queue is destroyed, and the test expects it
        // never to run.
        queue.asyncAfter(10s, [&] { delayedRan = true; });
    }
    EXPECT_EQ(ran.load(), 200);
    EXPECT_FALSE(delayedRan.load());
}

TEST(SerialQueue, DestroyedFromItsOwnWorkDoesNotDeadlock)
{
    auto queue = std::make_shared<SerialQueue>(QStringLiteral("test.self"));
    std::promise<void> released;
    std::promise<bool> finished;
    std::atomic<int> afterwards{0};
    // The task holds its own owner and waits until the test thread has dropped its own.
    queue->async([q = queue, mainReleased = released.get_future().share(), &finished]() mutable {
        mainReleased.wait();
        // A use_count of 1 means this copy is the last owner, so reset runs the destructor on the
        // queue's own thread.
        const bool wasLast = q.use_count() == 1;
        q.reset(); // the last owner lets go on the queue's own thread
        finished.set_value(wasLast);
    });
    queue->async([&] { ++afterwards; });
    // The test drops its owner before releasing the task, which makes q the last owner.
    queue.reset();
    released.set_value();
    auto future = finished.get_future();
    ASSERT_EQ(future.wait_for(5s), std::future_status::ready);
    EXPECT_TRUE(future.get());
    // The detached thread still finishes what was queued before the queue went away.
    for (int i = 0; i < 500 && afterwards.load() == 0; ++i)
        std::this_thread::sleep_for(1ms);
    EXPECT_EQ(afterwards.load(), 1);
}
