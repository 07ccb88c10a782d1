/*
 * Tests base::MemoryRelease, which adds up dropped bytes and runs its trim callback once the
 * pending total reaches thresholdBytes and minInterval has passed since the last trim. The clock
 * lambda reads a FakeClock, so time moves only when a test advances it. A second group checks
 * limitArenas and arenaLimit inside death-test child processes, whose allocator starts with no
 * arenas.
 */
#include "base/MemoryRelease.h"

#include "ArenaCount.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

using namespace std::chrono_literals;

// Its time point starts at zero and is advanced by hand; every MemoryRelease here reads the time
// only through this field.
struct FakeClock {
    std::chrono::steady_clock::time_point now{};
};

TEST(MemoryRelease, TrimsOnceEnoughIsDroppedAndNotMoreOftenThanItsInterval)
{
    FakeClock clock;
    int trims = 0;
    base::MemoryRelease release({.thresholdBytes = 1000, .minInterval = 5s}, [&] { ++trims; },
                                [&] { return clock.now; });

    EXPECT_FALSE(release.noteDropped(600));
    EXPECT_FALSE(release.noteDropped(0));
    // The 400 bytes that follow reach exactly 1000 and trim. That only adds up if the zero and
    // negative drops left the 600 pending untouched.
    EXPECT_FALSE(release.noteDropped(-5000));
    EXPECT_EQ(trims, 0) << "below the threshold nothing is trimmed";
    // The threshold is met at equality (600 + 400 = 1000), and the trim resets the pending count
    // to zero.
    EXPECT_TRUE(release.noteDropped(400));
    EXPECT_EQ(trims, 1);
    EXPECT_EQ(release.pendingBytes(), 0);

    // Within the interval drops only add up, however large.
    clock.now += 4s;
    // The time is four seconds after the last trim, inside the five-second interval, so even a
    // million bytes only add to the pending count.
    EXPECT_FALSE(release.noteDropped(1'000'000));
    EXPECT_FALSE(release.noteDropped(1'000'000));
    EXPECT_EQ(trims, 1);
    EXPECT_EQ(release.pendingBytes(), 2'000'000);

    // Past it, the next drop trims for all of them.
    clock.now += 1s;
    // Exactly five seconds after the last trim counts as past the interval, and one byte is enough
    // because 2,000,001 bytes are pending.
    EXPECT_TRUE(release.noteDropped(1));
    EXPECT_EQ(trims, 2);
    EXPECT_EQ(release.trimCount(), 2);
}

TEST(MemoryRelease, DropsHeldBackByTheIntervalAreReleasedOnceItHasPassed)
{
    FakeClock clock;
    int trims = 0;
    base::MemoryRelease release({.thresholdBytes = 1000, .minInterval = 5s}, [&] { ++trims; },
                                [&] { return clock.now; });
    // With nothing pending, releaseIfDue does not trim even though no trim has happened yet.
    EXPECT_FALSE(release.releaseIfDue()) << "nothing dropped";
    EXPECT_TRUE(release.noteDropped(1000));
    clock.now += 1s;
    // The trim at time zero started the interval, so 5000 bytes at one second stay pending.
    EXPECT_FALSE(release.noteDropped(5000)) << "held back by the interval";
    EXPECT_FALSE(release.releaseIfDue());
    clock.now += 4s;
    // At five seconds releaseIfDue trims the held-back bytes without a new drop.
    EXPECT_TRUE(release.releaseIfDue());
    EXPECT_EQ(trims, 2);
    clock.now += 60s;
    // The trim cleared the pending count, so a minute later there is still nothing to release.
    EXPECT_FALSE(release.releaseIfDue()) << "nothing more was dropped";
    EXPECT_EQ(trims, 2);
}

TEST(MemoryRelease, ManySmallDropsTrimOncePerInterval)
{
    FakeClock clock;
    int trims = 0;
    base::MemoryRelease release({.thresholdBytes = 64 * 1024, .minInterval = 1s}, [&] { ++trims; },
                                [&] { return clock.now; });
    // Ten seconds of a tile evicted every 10 ms.
    for (int step = 0; step < 1000; ++step) {
        // Each 262,144-byte drop is above the 65,536 threshold, so only the interval limits
        // trimming. A thousand steps of 10 ms cover t = 0 to 9.99 s, which gives trims at 0, 1, …,
        // 9 s: ten in all.
        release.noteDropped(256 * 256 * 4);
        clock.now += 10ms;
    }
    EXPECT_EQ(trims, 10);
}

TEST(MemoryReleaseDeathTest, ArenaLimitHoldsForManyAllocatingThreads)
{
    // When the arena count cannot be taken, the test is skipped rather than failed.
    if (!testsupport::glibcArenasInUse)
        GTEST_SKIP() << "a sanitizer's allocator stands in for glibc's: no arenas to count";
    // The threadsafe style re-runs the test binary for each EXPECT_EXIT, so each block below
    // starts in a fresh process.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Each in a fresh process, whose allocator has made no arenas yet.
    EXPECT_EXIT(
        {
            const bool limited = base::limitArenas(2);
            const int arenas = testsupport::arenasAfterThreadsAllocate(12);
            std::exit(limited && base::arenaLimit() == 2 && arenas <= 2 ? 0 : 10 + arenas);
        },
        testing::ExitedWithCode(0), "");
    // The same threads without the limit get more: the count above tells something.
    EXPECT_EXIT(
        {
            const int arenas = testsupport::arenasAfterThreadsAllocate(12);
            std::exit(base::arenaLimit() == 0 && arenas > 2 ? 0 : 10 + arenas);
        },
        testing::ExitedWithCode(0), "");
}

TEST(MemoryRelease, RefusesAnArenaLimitBelowOne)
{
    // Zero and negative limits are refused.
    EXPECT_FALSE(base::limitArenas(0));
    EXPECT_FALSE(base::limitArenas(-3));
}

} // namespace
