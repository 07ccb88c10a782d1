/*
 * Checks dispatch::MainQueue. Work passed to async runs later on the main thread, in the order it
 * was sent from the main thread and in each sender's own order from other threads. asyncAfter
 * waits at least its delay, whether it is called from the main thread or a worker. Each test polls
 * with waitUntil until the posted work has run.
 */
#include "dispatch/MainQueue.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

using namespace std::chrono_literals;
using dispatch::MainQueue;
using testsupport::waitUntil;

TEST(MainQueue, RunsLaterEvenFromTheMainThreadInFifoOrder)
{
    // The tests below expect their bodies to run on the main thread.
    ASSERT_TRUE(MainQueue::isCurrent());
    std::vector<int> order;
    for (int i = 0; i < 50; ++i)
        MainQueue::async([&order, i] { order.push_back(i); });
    // Nothing runs inside the async call itself, even when it is called from the main thread.
    EXPECT_TRUE(order.empty()) << "async work ran inside the caller's call";
    ASSERT_TRUE(waitUntil([&] { return order.size() == 50; }));
    for (int i = 0; i < 50; ++i)
        EXPECT_EQ(order[i], i);
}

TEST(MainQueue, WorkFromOtherThreadsRunsOnTheMainThreadInEachSendersOrder)
{
    constexpr int senders = 4;
    constexpr int perSender = 200;
    std::vector<std::vector<int>> seen(senders);
    std::atomic<int> offMain{0};
    std::vector<std::thread> threads;
    for (int s = 0; s < senders; ++s) {
        threads.emplace_back([&, s] {
            EXPECT_FALSE(MainQueue::isCurrent());
            for (int i = 0; i < perSender; ++i)
                MainQueue::async([&, s, i] {
                    if (!MainQueue::isCurrent())
                        ++offMain;
                    // Each vector is appended to only by work expected to run on the main thread,
                    // one item at a time, so no lock guards it.
                    seen[s].push_back(i);
                });
        });
    }
    for (auto& t : threads)
        t.join();
    ASSERT_TRUE(waitUntil([&] {
        for (const auto& v : seen)
            if (v.size() != perSender)
                return false;
        return true;
    }));
    EXPECT_EQ(offMain.load(), 0);
    // Only each sender's own order is checked; how the senders' items interleave is left open.
    for (int s = 0; s < senders; ++s)
        for (int i = 0; i < perSender; ++i)
            ASSERT_EQ(seen[s][i], i) << "sender " << s;
}

TEST(MainQueue, AsyncAfterWaitsForTheDelayFromAnyThread)
{
    struct Row {
        const char* name;
        bool fromWorker;
    };
    for (const Row row : {Row{"main thread", false}, Row{"worker thread", true}}) {
        SCOPED_TRACE(row.name);
        std::atomic<bool> ran{false};
        std::atomic<bool> onMain{false};
        const auto start = std::chrono::steady_clock::now();
        // Not atomic: it is written before ran is set, and read only after ran is seen true, so
        // the atomic store and load make it visible.
        std::chrono::steady_clock::time_point ranAt;
        auto schedule = [&] {
            MainQueue::asyncAfter(80ms, [&] {
                ranAt = std::chrono::steady_clock::now();
                onMain = MainQueue::isCurrent();
                ran = true;
            });
        };
        if (row.fromWorker)
            std::thread(schedule).join();
        else
            schedule();
        EXPECT_FALSE(ran.load());
        ASSERT_TRUE(waitUntil([&] { return ran.load(); }));
        EXPECT_TRUE(onMain.load());
        // Measured from start, which is taken before scheduling, and compared with 75 ms, 5 ms
        // less than the requested delay.
        EXPECT_GE(ranAt - start, 75ms);
    }
}
