/*
 * Tests app::MemoryBudget: how split shares a byte budget among the tile, image, marker image and
 * vector tile caches according to the window's pixels, how standard takes an override from the
 * environment, and how applyMemoryBudget and limitAllocator install the results at start-up. The
 * start-up tests change process-wide state (the image manager's cache, map cache defaults, the
 * memory release trim and options); the cap test puts the trim, options and map defaults back at
 * its end.
 */
#include "app/MemoryBudget.h"

#include "base/MemoryRelease.h"
#include "images/ImageManager.h"
#include "map/MapInitOptions.h"

#include "ArenaCount.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

constexpr qint64 kMiB = app::MemoryBudget::kMiB;

TEST(MemoryBudgetTest, SplitsTheBudgetByTheWindowsPixels)
{
    // Each row pins all four caps in whole MiB: with no window each cache gets its floor, growth
    // stops between 4K and 8K, and at a 64 MiB budget images get 22 MiB, under the 24 MiB floor.
    struct Case {
        const char* name;
        qint64 budgetMiB;
        QSize pixels;
        // tiles, images, marker images, vector tiles, in MiB
        qint64 tiles, images, markers, vectorTiles;
    } cases[] = {
        {"no window: each cache's floor", 256, QSize(0, 0), 16, 24, 4, 8},
        {"phone at ratio 1", 256, QSize(390, 844), 16, 24, 4, 8},
        {"phone at ratio 3", 256, QSize(1170, 2532), 67, 89, 11, 22},
        {"tablet at ratio 2", 256, QSize(1640, 2360), 88, 89, 14, 29},
        {"4K: every cache at its share", 256, QSize(3840, 2160), 102, 89, 25, 38},
        {"8K: no more than 4K", 256, QSize(7680, 4320), 102, 89, 25, 38},
        {"small budget: a share below the floor wins", 64, QSize(390, 844), 16, 22, 4, 8},
        {"large budget: 4K gets what it needs", 1024, QSize(3840, 2160), 189, 253, 31, 63},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const app::MemoryBudget budget{.bytes = c.budgetMiB * kMiB};
        const app::CacheCaps caps = budget.split(c.pixels);
        EXPECT_EQ(caps.tileBytes / kMiB, c.tiles);
        EXPECT_EQ(caps.imageBytes / kMiB, c.images);
        EXPECT_EQ(caps.markerImageBytes / kMiB, c.markers);
        EXPECT_EQ(caps.vectorTileBytes / kMiB, c.vectorTiles);
        // Each cap is a whole number of MiB, so every remainder is zero.
        EXPECT_EQ(caps.tileBytes % kMiB + caps.imageBytes % kMiB + caps.markerImageBytes % kMiB
                      + caps.vectorTileBytes % kMiB,
                  0)
            << "whole MiB";
        // In each case the four caps together stay within the budget.
        EXPECT_LE(caps.sum(), budget.bytes);
    }
}

TEST(MemoryBudgetTest, TheBuiltInBudgetUnlessTheEnvironmentNamesAnother)
{
    const qint64 builtIn = app::MemoryBudget::standard(QProcessEnvironment()).bytes;
    EXPECT_GT(builtIn, 0);
    // Only "96" is taken; empty, zero, negative, non-numeric and fractional values fall back to
    // the built-in budget.
    struct Case {
        const char* value;
        qint64 expected;
    } cases[] = {{"96", 96 * kMiB}, {"", builtIn}, {"0", builtIn}, {"-5", builtIn}, {"lots", builtIn},
                 {"12.5", builtIn}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        QProcessEnvironment environment;
        environment.insert("YESTERMAP_MEMORY_BUDGET_MIB", c.value);
        EXPECT_EQ(app::MemoryBudget::standard(environment).bytes, c.expected);
    }
}

TEST(MemoryBudgetTest, StartUpHandsEveryCacheItsCap)
{
    const app::MemoryBudget budget{.bytes = 128 * kMiB};
    // applyMemoryBudget returns what split gives and hands it to the image manager and to the
    // defaults a fresh MapInitOptions picks up.
    const app::CacheCaps caps = app::applyMemoryBudget(budget, QSize(1170, 2532));
    EXPECT_EQ(caps, budget.split(QSize(1170, 2532)));
    EXPECT_EQ(images::ImageManager::shared().memoryCacheBytes(), caps.imageBytes);
    const map::MapInitOptions options;
    EXPECT_EQ(options.cacheLimits.tileBytes, caps.tileBytes);
    EXPECT_EQ(options.cacheLimits.markerImageBytes, caps.markerImageBytes);
    EXPECT_EQ(options.cacheLimits.vectorTileBytes, caps.vectorTileBytes);

    // A drop of a sixteenth of the budget trims.
    int trims = 0;
    // setTrim returns the previous callback so it can be restored below. With a 128 MiB budget a
    // sixteenth is 8 MiB: one byte short trims nothing, the next byte reaches it and trims once.
    const auto previous = base::MemoryRelease::process().setTrim([&] { ++trims; });
    base::MemoryRelease::process().noteDropped(8 * kMiB - 1);
    EXPECT_EQ(trims, 0);
    base::MemoryRelease::process().noteDropped(1);
    EXPECT_EQ(trims, 1);
    // Restores the trim and clears the options and map defaults so later tests do not inherit this
    // budget.
    base::MemoryRelease::process().setTrim(previous);
    base::MemoryRelease::process().setOptions({});
    map::CacheLimits::setDefaults({});
}

TEST(MemoryBudgetDeathTest, StartUpBoundsTheAllocatorsArenas)
{
    // Without glibc's arenas there is nothing for limitAllocator to bound.
    if (!testsupport::glibcArenasInUse)
        GTEST_SKIP() << "a sanitizer's allocator stands in for glibc's: no arenas to bound";
    // The threadsafe style re-runs the test binary for the child, so the limit is set before any
    // thread exists. The child exits 0 when the limit was applied, matches budget.arenas and
    // twelve allocating threads stayed within it; otherwise it exits with 10 plus the arena count.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // In a fresh process, as in main(): the limit first, then threads.
    EXPECT_EXIT(
        {
            const app::MemoryBudget budget;
            const bool limited = app::limitAllocator(budget);
            const int arenas = testsupport::arenasAfterThreadsAllocate(12);
            std::exit(limited && base::arenaLimit() == budget.arenas && arenas <= budget.arenas ? 0 : 10 + arenas);
        },
        testing::ExitedWithCode(0), "");
}

} // namespace
