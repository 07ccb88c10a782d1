#include "images/MemoryCache.h"

#include "TrimCounter.h"

#include <gtest/gtest.h>

namespace {

QImage imageOfBytes(int kib)
{
    QImage image(256, kib, QImage::Format_ARGB32); // 256 pixels x 4 bytes = 1 KiB a row
    image.fill(Qt::red);
    return image;
}

} // namespace

TEST(MemoryCache, KeepsImagesByKeyWithinItsBound)
{
    images::MemoryCache cache(100 * 1024);
    cache.insert("a", imageOfBytes(40));
    cache.insert("b", imageOfBytes(40));
    ASSERT_TRUE(cache.image("a"));
    EXPECT_EQ(cache.image("a")->height(), 40);
    EXPECT_FALSE(cache.image("c"));

    // "a" was used last, so the third image pushes out "b".
    cache.insert("c", imageOfBytes(40));
    EXPECT_TRUE(cache.image("a"));
    EXPECT_FALSE(cache.image("b"));
    EXPECT_TRUE(cache.image("c"));
    EXPECT_LE(cache.totalBytes(), cache.maxBytes());

    // An image bigger than the whole cache is not kept and pushes nothing out.
    cache.insert("huge", imageOfBytes(101));
    EXPECT_FALSE(cache.image("huge"));
    EXPECT_EQ(cache.count(), 2);

    cache.clear();
    EXPECT_EQ(cache.count(), 0);
    EXPECT_EQ(cache.totalBytes(), 0);
}

TEST(MemoryCache, NullImagesAndAZeroBoundKeepNothing)
{
    images::MemoryCache zero(0);
    zero.insert("a", imageOfBytes(1));
    EXPECT_FALSE(zero.image("a"));

    images::MemoryCache cache(1024 * 1024);
    cache.insert("null", QImage());
    EXPECT_FALSE(cache.image("null"));
}

TEST(MemoryCache, EvictionsGiveMemoryBackOnceEnoughIsDroppedAndNotMoreOftenThanTheInterval)
{
    using namespace std::chrono_literals;
    images::MemoryCache cache(100 * 1024);
    {
        testsupport::TrimCounter trims({.thresholdBytes = 100 * 1024, .minInterval = 1h});
        cache.insert("a", imageOfBytes(40));
        cache.insert("b", imageOfBytes(40));
        cache.insert("c", imageOfBytes(40)); // "a" goes: 40 KiB dropped
        cache.insert("d", imageOfBytes(40)); // "b": 80 KiB
        EXPECT_EQ(trims.count(), 0);
        EXPECT_EQ(base::MemoryRelease::process().pendingBytes(), 80 * 1024);
        cache.insert("e", imageOfBytes(40)); // "c": 120 KiB, past the threshold
        EXPECT_EQ(trims.count(), 1);
        for (int i = 0; i < 20; ++i)
            cache.insert(QString::number(i), imageOfBytes(40));
        EXPECT_EQ(trims.count(), 1) << "within the interval evictions only add up";
        EXPECT_LE(cache.totalBytes(), cache.maxBytes());
    }
    {
        testsupport::TrimCounter trims({.thresholdBytes = 60 * 1024, .minInterval = 0ms});
        // A lower bound drops at once what no longer fits.
        cache.setMaxBytes(30 * 1024);
        EXPECT_EQ(cache.count(), 0);
        EXPECT_EQ(cache.maxBytes(), 30 * 1024);
        EXPECT_EQ(trims.count(), 1);
        cache.insert("small", imageOfBytes(20));
        EXPECT_TRUE(cache.image("small"));
    }
}
