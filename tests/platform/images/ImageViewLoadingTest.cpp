/*
 * Drives images::setImage and images::cancelDownload on a kit::ImageView against a loopback
 * server, with its own manager over a temporary cache folder. It checks three things: the image
 * reaches the view before the completion runs; avoidAutoSetImage leaves the view untouched but
 * still completes with the image; and a cancelled load neither completes nor changes what the view
 * shows.
 */
#include "images/ImageViewLoading.h"

#include "kit/ImageView.h"

#include "LoopbackServer.h"
#include "TestImages.h"
#include "TestSupport.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

TEST(ImageViewLoading, PutsTheImageIntoTheViewUnlessAskedNotTo)
{
    testsupport::LoopbackServer server;
    server.route("/photo.png", {.body = testimages::encoded({40, 20}, Qt::red)});
    server.route("/slow.png", {.body = testimages::encoded({40, 20}, Qt::red), .pieces = 3, .pieceDelay = std::chrono::milliseconds(150)});
    QTemporaryDir cacheDir;
    images::ImageManager manager({.diskCacheDirectory = cacheDir.path()});
    kit::ImageView view;

    int completions = 0;
    images::setImage(&view, server.url("/photo.png"), {}, {}, [&](base::Result<QImage>) {
        ++completions;
        EXPECT_TRUE(view.image()) << "set before the completion runs";
    }, manager);
    EXPECT_FALSE(view.image()) << "no placeholder";
    ASSERT_TRUE(testsupport::waitUntil([&] { return completions == 1; }));
    ASSERT_TRUE(view.image());
    EXPECT_EQ(view.image()->bitmap().size(), QSize(40, 20));
    EXPECT_EQ(view.image()->scale(), 1);

    // Cleared so the next check can see whether anything was set.
    view.setImage(std::nullopt);
    images::setImage(&view, server.url("/photo.png"), {.avoidAutoSetImage = true}, {},
        [&](base::Result<QImage> result) {
            ++completions;
            EXPECT_TRUE(result.has_value());
        },
        manager);
    ASSERT_TRUE(testsupport::waitUntil([&] { return completions == 2; }));
    EXPECT_FALSE(view.image());

    // Cancelled: nothing is set and nothing completes; the view keeps what it shows.
    QImage shown(4, 4, QImage::Format_RGB32);
    shown.fill(Qt::green);
    view.setImage(kit::Image(shown));
    images::setImage(&view, server.url("/slow.png"), {}, {}, [&](base::Result<QImage>) { ++completions; }, manager);
    images::cancelDownload(&view, manager);
    // Long enough for the three slow pieces at 150 ms to have arrived, had the load not been
    // cancelled.
    testsupport::spin(600ms);
    // Still 2, from the two earlier loads only.
    EXPECT_EQ(completions, 2);
    ASSERT_TRUE(view.image());
    EXPECT_EQ(view.image()->bitmap().size(), QSize(4, 4));
}
