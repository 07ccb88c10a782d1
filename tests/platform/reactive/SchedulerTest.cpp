/*
 * Checks how the reactive schedulers order and place work. The virtual-time scheduler runs work by
 * due time and then in insertion order, including work added while it runs. The main scheduler and
 * the serial-queue scheduler are checked for where they deliver and in what order, even when
 * values are sent from another thread. Debounce is also checked against real time, and
 * combineLatest with two sources fed concurrently.
 */
#include "reactive/Reactive.h"

#include "dispatch/MainQueue.h"
#include "dispatch/SerialQueue.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

using namespace std::chrono_literals;
using testsupport::waitUntil;

TEST(TestScheduler, RunsByDueTimeThenFifoIncludingWorkScheduledWhileRunning)
{
    rx::TestScheduler scheduler;
    std::vector<std::string> order;
    // Scheduled before "a@0" but due later. The result shows ordering is by due time first, not by
    // insertion.
    scheduler.scheduleAfter(20ms, [&] { order.push_back("b@20"); });
    scheduler.schedule([&] { order.push_back("a@0"); });
    scheduler.scheduleAfter(20ms, [&] {
        order.push_back("c@20");
        // Scheduled at the running time of 20, so it falls due at 20 + 5 = 25, inside the 30ms
        // advance. It therefore runs in this same advance.
        scheduler.scheduleAfter(5ms, [&] { order.push_back("e@25"); });
        // Due at 20 like "c@20" but added afterwards, so it runs right after it and before "e@25".
        scheduler.schedule([&] { order.push_back("d@20"); });
    });
    scheduler.scheduleAfter(40ms, [&] { order.push_back("f@40"); });
    EXPECT_TRUE(order.empty());
    // Runs everything due up to 30ms, including work added during the advance. "f@40" stays
    // pending, which is the single item counted below.
    scheduler.advanceBy(30ms);
    EXPECT_EQ(scheduler.now(), 30ms);
    EXPECT_EQ(order, (std::vector<std::string>{"a@0", "b@20", "c@20", "d@20", "e@25"}));
    EXPECT_EQ(scheduler.pendingCount(), 1u);
}

TEST(MainScheduler, NeverDeliversInsideTheSendersCallAndKeepsOrder)
{
    // The test body must run on the main thread so that sending on the main thread can be checked
    // against later delivery.
    ASSERT_TRUE(dispatch::MainQueue::isCurrent());
    EXPECT_EQ(rx::MainScheduler::instance(), rx::MainScheduler::instance());
    rx::BehaviorSubject<int> subject(0);
    std::vector<int> seen;
    std::atomic<int> offMain{0};
    rx::DisposeBag bag;
    (subject.asObservable() | rx::observeOn(rx::MainScheduler::instance())).subscribe([&](int v) {
        if (!dispatch::MainQueue::isCurrent())
            ++offMain;
        seen.push_back(v);
    }).disposed(bag);
    subject.onNext(1);
    // The BehaviorSubject replays 0 on subscribe, and both that replay and 1 are queued on the
    // main scheduler rather than called from inside subscribe or onNext.
    EXPECT_TRUE(seen.empty()) << "the replay and a value sent on the main thread must arrive later";

    std::thread worker([&] {
        for (int v = 2; v <= 100; ++v)
            subject.onNext(v);
    });
    worker.join();
    // 101 values are expected: the replayed 0, then 1, then 2 to 100 from the worker.
    ASSERT_TRUE(waitUntil([&] { return seen.size() == 101; }));
    // Values sent from the worker thread must still be delivered on the main thread.
    EXPECT_EQ(offMain.load(), 0);
    for (int v = 0; v <= 100; ++v)
        ASSERT_EQ(seen[v], v);
}

TEST(MainScheduler, DebounceOnRealTime)
{
    rx::PublishSubject<int> subject;
    std::vector<int> seen;
    rx::DisposeBag bag;
    (subject.asObservable() | rx::debounce(60ms, rx::MainScheduler::instance())).subscribe([&](int v) {
        seen.push_back(v);
    }).disposed(bag);
    for (int v = 1; v <= 5; ++v)
        subject.onNext(v);
    // All five values arrive within one 60ms quiet period, so only the last should come out.
    ASSERT_TRUE(waitUntil([&] { return !seen.empty(); }));
    // The extra wait gives any wrongly emitted further value time to show up.
    testsupport::spin(100ms);
    EXPECT_EQ(seen, (std::vector<int>{5}));
}

TEST(SerialQueueScheduler, DeliversOnTheQueueInOrder)
{
    auto queue = std::make_shared<dispatch::SerialQueue>(QStringLiteral("test.rx.queue"));
    auto scheduler = std::make_shared<rx::SerialQueueScheduler>(queue);
    rx::PublishSubject<int> subject;
    std::mutex mutex;
    std::vector<int> seen;
    std::atomic<int> offQueue{0};
    rx::DisposeBag bag;
    (subject.asObservable() | rx::observeOn(scheduler)).subscribe([&](int v) {
        if (!queue->isCurrent())
            ++offQueue;
        std::lock_guard lock(mutex);
        seen.push_back(v);
    }).disposed(bag);
    for (int v = 0; v < 100; ++v)
        subject.onNext(v);
    // A serial queue runs blocks in order, so when this empty block has run, every delivery queued
    // before it has finished.
    queue->sync([] {});
    std::lock_guard lock(mutex);
    ASSERT_EQ(seen.size(), 100u);
    for (int v = 0; v < 100; ++v)
        ASSERT_EQ(seen[v], v);
    EXPECT_EQ(offQueue.load(), 0);
}

// Both streams fed from their own threads: the pair delivered last is made of both final values.
TEST(CombineLatest, ConcurrentSourcesEndOnTheNewestPair)
{
    rx::BehaviorSubject<int> a(0);
    rx::BehaviorSubject<int> b(0);
    std::atomic<int> inside{0};
    std::atomic<int> overlaps{0};
    std::pair<int, int> last{-1, -1};
    auto subscription = rx::combineLatest(a.asObservable(), b.asObservable()).subscribe([&](const std::pair<int, int>& p) {
        // fetch_add returns the earlier count, so a nonzero result means another call of this
        // observer is still running.
        if (inside.fetch_add(1) != 0)
            ++overlaps;
        last = p;
        inside.fetch_sub(1);
    });
    std::thread ta([&] {
        for (int v = 1; v <= 5000; ++v)
            a.onNext(v);
    });
    std::thread tb([&] {
        for (int v = 1; v <= 5000; ++v)
            b.onNext(v);
    });
    ta.join();
    tb.join();
    EXPECT_EQ(overlaps.load(), 0);
    // Whatever the interleaving, the last pair delivered must hold both final values.
    EXPECT_EQ(last, std::make_pair(5000, 5000));
    subscription.dispose();
}
