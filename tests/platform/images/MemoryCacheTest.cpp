#include "images/MemoryCache.h"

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
