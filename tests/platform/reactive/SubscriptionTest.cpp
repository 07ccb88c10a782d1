/*
 * Checks that copies of a Subscription share one disposed state and run their teardown exactly
 * once, even when disposed concurrently. A teardown added after disposal runs immediately. A
 * DisposeBag ends what it holds on dispose or destruction, and it can be reused after dispose.
 */
#include "reactive/DisposeBag.h"
#include "reactive/Subscription.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

TEST(Subscription, CopiesShareOneDisposeThatRunsOnceEvenUnderRaces)
{
    // Repeated so the race between the disposing threads has many chances to occur.
    for (int round = 0; round < 50; ++round) {
        std::atomic<int> teardowns{0};
        rx::Subscription subscription([&] { ++teardowns; });
        rx::Subscription copy = subscription;
        std::vector<std::thread> threads;
        for (int i = 0; i < 4; ++i)
            threads.emplace_back([copy]() mutable { copy.dispose(); });
        subscription.dispose();
        for (auto& t : threads)
            t.join();
        ASSERT_EQ(teardowns.load(), 1);
        EXPECT_TRUE(copy.isDisposed());
    }
}

TEST(Subscription, TeardownAddedAfterDisposeRunsAtOnce)
{
    rx::Subscription subscription;
    EXPECT_FALSE(subscription.isDisposed());
    subscription.dispose();
    bool ran = false;
    subscription.addTeardown([&] { ran = true; });
    EXPECT_TRUE(ran);
}

TEST(DisposeBag, DestructionAndDisposeEndEverythingAddedAndTheBagIsReusable)
{
    int disposed = 0;
    rx::Subscription kept([&] { ++disposed; });
    {
        rx::DisposeBag bag;
        kept.disposed(bag);
        bag.add(rx::Subscription([&] { ++disposed; }));
        EXPECT_EQ(disposed, 0) << "adding to a bag must not end a subscription";
        bag.dispose();
        EXPECT_EQ(disposed, 2);
        EXPECT_TRUE(kept.isDisposed());
        // Added after the bag was disposed, this one is ended by the bag's destruction, giving the
        // final count of 3.
        bag.add(rx::Subscription([&] { ++disposed; }));
    }
    EXPECT_EQ(disposed, 3);
}

TEST(DisposeBag, ManySubscriptionsEndedElsewhereAreStillSafe)
{
    int disposed = 0;
    {
        rx::DisposeBag bag;
        for (int i = 0; i < 1000; ++i) {
            rx::Subscription s([&] { ++disposed; });
            s.disposed(bag);
            // Half are ended early. A total of 1000 means the bag ends only the other 500 and does
            // not run a disposed teardown again.
            if (i % 2 == 0)
                s.dispose();
        }
        EXPECT_EQ(disposed, 500);
    }
    EXPECT_EQ(disposed, 1000);
}
