#include "reactive/BehaviorSubject.h"
#include "reactive/DisposeBag.h"
#include "reactive/PublishSubject.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

TEST(BehaviorSubject, ReplaysTheCurrentValueThenEveryLaterOne)
{
    rx::BehaviorSubject<std::string> subject("a");
    std::vector<std::string> early;
    std::vector<std::string> late;
    rx::DisposeBag bag;
    subject.subscribe([&](const std::string& v) { early.push_back(v); }, bag);
    EXPECT_EQ(early, (std::vector<std::string>{"a"})) << "replay must be synchronous";
    subject.onNext("b");
    subject.onNext("c");
    EXPECT_EQ(subject.value(), "c");

    subject.asObservable().subscribe([&](const std::string& v) { late.push_back(v); }, bag);
    subject.onNext("d");
    EXPECT_EQ(early, (std::vector<std::string>{"a", "b", "c", "d"}));
    EXPECT_EQ(late, (std::vector<std::string>{"c", "d"}));

    // Both observers belong to the bag: disposing it ends them.
    bag.dispose();
    subject.onNext("e");
    EXPECT_EQ(early.back(), "d");
    EXPECT_EQ(late.back(), "d");
    EXPECT_EQ(subject.observerCount(), 0u);
}

TEST(PublishSubject, DeliversOnlyLaterEventsToCurrentObservers)
{
    rx::PublishSubject<int> subject;
    subject.onNext(1);
    std::vector<int> seen;
    rx::DisposeBag bag;
    subject.subscribe([&](int v) { seen.push_back(v); }, bag);
    EXPECT_TRUE(seen.empty());
    subject.onNext(2);
    subject.onNext(2);
    EXPECT_EQ(seen, (std::vector<int>{2, 2}));
}

TEST(Subjects, DisposeStopsDeliveryAndRemovesTheObserver)
{
    rx::BehaviorSubject<int> value(0);
    rx::PublishSubject<int> events;
    std::vector<int> seen;
    rx::DisposeBag bag;
    // Disposing from inside the callback stops later values of the same emission round too.
    rx::Subscription self;
    self = value.subscribe([&](int v) {
        seen.push_back(v);
        if (v == 1)
            self.dispose();
    });
    events.subscribe([&](int v) { seen.push_back(100 + v); }).disposed(bag);
    EXPECT_EQ(value.observerCount(), 1u);
    EXPECT_EQ(events.observerCount(), 1u);

    value.onNext(1);
    value.onNext(2);
    events.onNext(1);
    bag.dispose();
    events.onNext(2);

    EXPECT_EQ(seen, (std::vector<int>{0, 1, 101}));
    EXPECT_EQ(value.observerCount(), 0u);
    EXPECT_EQ(events.observerCount(), 0u);
}

TEST(Subjects, ObservablesKeepTheStateAliveAndCopiesShareIt)
{
    rx::Observable<int> stream;
    rx::BehaviorSubject<int> copy(0);
    {
        rx::BehaviorSubject<int> subject(5);
        stream = subject.asObservable();
        copy = subject;
    }
    std::vector<int> seen;
    rx::DisposeBag bag;
    stream.subscribe([&](int v) { seen.push_back(v); }, bag);
    copy.onNext(6);
    EXPECT_EQ(seen, (std::vector<int>{5, 6}));
}

TEST(Subjects, ObserverMayFeedItsOwnSubject)
{
    rx::BehaviorSubject<int> subject(0);
    std::vector<int> seen;
    rx::DisposeBag bag;
    subject.subscribe(
        [&](int v) {
            seen.push_back(v);
            if (v < 3)
                subject.onNext(v + 1);
        },
        bag);
    EXPECT_EQ(seen, (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(subject.value(), 3);
}

// Observers of a subject fed from many threads are never called concurrently, every event reaches
// them, and each sender's values arrive in the order sent.
TEST(Subjects, FeedingFromManyThreadsKeepsObserversSerialAndOrdered)
{
    constexpr int senders = 6;
    constexpr int perSender = 2000;
    rx::PublishSubject<std::pair<int, int>> events;
    std::atomic<int> inside{0};
    std::atomic<int> overlaps{0};
    std::vector<int> lastPerSender(senders, -1); // guarded by the subject's one-at-a-time delivery
    int count = 0;
    int disorder = 0;
    rx::DisposeBag bag;
    events.subscribe(
        [&](const std::pair<int, int>& e) {
            if (inside.fetch_add(1) != 0)
                ++overlaps;
            if (e.second <= lastPerSender[e.first])
                ++disorder;
            lastPerSender[e.first] = e.second;
            ++count;
            inside.fetch_sub(1);
        },
        bag);
    std::vector<std::thread> threads;
    for (int s = 0; s < senders; ++s)
        threads.emplace_back([&, s] {
            for (int i = 0; i < perSender; ++i)
                events.onNext({s, i});
        });
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(overlaps.load(), 0);
    EXPECT_EQ(disorder, 0);
    EXPECT_EQ(count, senders * perSender);
}

// A value subject fed from several threads while observers come and go: no observer ever sees a
// value older than one it already saw (a replay never lands after a newer value), and the last
// value each observer sees is the subject's final value.
TEST(BehaviorSubject, ConcurrentFeedingNeverDeliversStaleValues)
{
    rx::BehaviorSubject<long> subject(0);
    std::atomic<long> next{0};
    std::atomic<bool> stop{false};
    std::vector<std::thread> feeders;
    // The feeders hand over increasing numbers one at a time, so a smaller number is an older value;
    // the race under test is between feeding and subscribing (the replay).
    std::mutex orderMutex;
    for (int f = 0; f < 3; ++f)
        feeders.emplace_back([&] {
            while (!stop.load()) {
                std::lock_guard lock(orderMutex);
                subject.onNext(++next);
            }
        });

    struct Watcher {
        std::mutex mutex;
        std::vector<long> seen;
        rx::Subscription subscription;
    };
    std::vector<std::unique_ptr<Watcher>> watchers;
    for (int i = 0; i < 200; ++i) {
        auto watcher = std::make_unique<Watcher>();
        Watcher* w = watcher.get();
        w->subscription = subject.subscribe([w](long v) {
            std::lock_guard lock(w->mutex);
            w->seen.push_back(v);
        });
        watchers.push_back(std::move(watcher));
        std::this_thread::yield();
    }
    stop = true;
    for (auto& t : feeders)
        t.join();
    const long final = subject.value();
    for (std::size_t i = 0; i < watchers.size(); ++i) {
        std::lock_guard lock(watchers[i]->mutex);
        const auto& seen = watchers[i]->seen;
        ASSERT_FALSE(seen.empty());
        for (std::size_t k = 1; k < seen.size(); ++k)
            ASSERT_LT(seen[k - 1], seen[k]) << "watcher " << i << " got a stale value";
        EXPECT_EQ(seen.back(), final) << "watcher " << i;
    }
}
