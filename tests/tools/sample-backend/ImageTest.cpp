#include "TestSupport.h"

#include "samplebackend/ImageCache.h"
#include "samplebackend/ImageRoutes.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QImage>

using namespace samplebackend;

TEST(ImageRendererTest, DrawsDistinctDeterministicJpegs)
{
    const Dataset dataset(50);
    ImageStore store(dataset);
    const ArchivePhoto& first = dataset.photos()[0];
    const ArchivePhoto& second = dataset.photos()[1];

    const auto full = store.jpeg(ImageKind::full, first.file);
    const auto preview = store.jpeg(ImageKind::preview, first.file);
    ASSERT_TRUE(full && preview);
    EXPECT_TRUE(full->startsWith("\xFF\xD8\xFF"));
    QImage image;
    ASSERT_TRUE(image.loadFromData(*full, "JPG"));
    EXPECT_EQ(image.size(), QSize(1024, 768));
    ASSERT_TRUE(image.loadFromData(*preview, "JPG"));
    EXPECT_EQ(image.size(), QSize(300, 225));
    EXPECT_LT(preview->size(), full->size());

    // The same photo draws the same bytes, another photo other bytes.
    EXPECT_EQ(ImageRenderer::toJpeg(ImageRenderer::render(first, ImageRenderer::size(ImageKind::full))), *full);
    EXPECT_NE(store.jpeg(ImageKind::full, second.file), full);
    EXPECT_FALSE(store.jpeg(ImageKind::full, "no/such/file.jpg"));

    // Sepia: red above green above blue in the middle of the picture, on average.
    ASSERT_TRUE(image.loadFromData(*full, "JPG"));
    qint64 red = 0, green = 0, blue = 0;
    for (int y = 300; y < 400; ++y)
        for (int x = 400; x < 600; ++x) {
            const QRgb p = image.pixel(x, y);
            red += qRed(p), green += qGreen(p), blue += qBlue(p);
        }
    EXPECT_GT(red, green);
    EXPECT_GT(green, blue);

    // Left for a person to look at.
    const QDir out(testsupport::outputDir());
    EXPECT_TRUE(image.save(out.filePath("sample-backend-full.png")));
    EXPECT_TRUE(QImage::fromData(*preview, "JPG").save(out.filePath("sample-backend-preview.png")));
}

TEST(ImageStoreTest, HtmlFileNamesAnswerAPageInsteadOfAPicture)
{
    EXPECT_TRUE(ImageStore::isHtmlFile("a/b/broken.html"));
    EXPECT_FALSE(ImageStore::isHtmlFile("a/b/c.jpg"));
    EXPECT_FALSE(ImageStore::isHtmlFile("a/b/c.html.jpg"));
    const QByteArray page = ImageStore::htmlPage("<x>.html");
    EXPECT_TRUE(page.startsWith("<!DOCTYPE html>"));
    EXPECT_TRUE(page.contains("&lt;x&gt;.html"));
    EXPECT_TRUE(QImage::fromData(page).isNull());
}

TEST(ImageCacheTest, DropsTheLeastRecentlyUsedPastItsCapacity)
{
    ImageCache cache(10);
    cache.insert("a", "1234");
    cache.insert("b", "1234");
    ASSERT_TRUE(cache.find("a")); // "a" is now the most recent
    cache.insert("c", "1234");   // 12 bytes: "b" goes
    EXPECT_TRUE(cache.find("a"));
    EXPECT_FALSE(cache.find("b"));
    EXPECT_TRUE(cache.find("c"));
    EXPECT_EQ(cache.totalBytes(), 8);

    cache.insert("a", "12");       // replacing counts the new size only
    EXPECT_EQ(cache.totalBytes(), 6);
    EXPECT_EQ(*cache.find("a"), "12");
    cache.insert("huge", "12345678901"); // larger than the whole cache: not kept, nothing dropped
    EXPECT_FALSE(cache.find("huge"));
    EXPECT_EQ(cache.count(), 2);
}
