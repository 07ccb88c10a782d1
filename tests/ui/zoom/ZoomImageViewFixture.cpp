/*
 * Sets up ZoomImageViewTest. Each test starts with the shared image manager's memory and disk
 * caches emptied. It gets a local server whose routes serve a blue and a green image, a slow and a
 * chunked copy of the blue one, an HTML page and a JPEG claiming a huge size. It also gets a shown
 * 375 x 600 ZoomImageView whose load callback increments didLoadCount. loadAndWait() waits on that
 * counter, and shownBitmap() reads the image view's current bitmap.
 */
#include "ZoomImageViewFixture.h"

#include "TestImages.h"
#include "TestSupport.h"

#include "images/ImageManager.h"
#include "kit/ImageView.h"

#include <QStandardPaths>

void ZoomImageViewTest::SetUpTestSuite()
{
    // The views use the shared image manager: keep its disk cache out of the user's folder.
    QStandardPaths::setTestModeEnabled(true);
}

ZoomImageViewTest::ZoomImageViewTest()
{
    // Emptying both caches makes every test fetch its URLs from the server again, not from an
    // earlier test's copy.
    images::ImageManager::shared().clearMemoryCache();
    images::ImageManager::shared().clearDiskCache();

    const QByteArray photo = testimages::encoded({1000, 800}, Qt::blue);
    server.route("/photo.png", {.body = photo});
    server.route("/other.png", {.body = testimages::encoded({600, 400}, Qt::green)});
    // Six pieces 150 ms apart leave time to catch the view with part of the image loaded.
    server.route("/slow.png", {.body = photo, .pieces = 6, .pieceDelay = std::chrono::milliseconds(150)});
    // The same photo in four pieces, sent without announcing its length.
    server.route("/chunked.png", {.body = photo, .pieces = 4, .pieceDelay = std::chrono::milliseconds(50), .announceLength = false});
    server.route("/page.html", {.contentType = "text/html", .body = "<html><body>Photo of the day</body></html>"});
    // A JPEG body claiming 20000 x 20000 pixels.
    server.route("/huge.jpg", {.contentType = "image/jpeg", .body = testimages::jpegClaiming({20000, 20000})});

    view = std::make_unique<ui::ZoomImageView>(QRectF(0, 0, 375, 600));
    view->setDidLoadImage([this] { ++didLoadCount; });
    view->show();
}

void ZoomImageViewTest::loadAndWait(const QString& path)
{
    // Waiting for a count above the one before this load keeps earlier loads from ending the wait.
    const int before = didLoadCount;
    view->setUrl(server.url(path));
    ASSERT_TRUE(testsupport::waitUntil([&] { return didLoadCount > before; })) << path.toStdString();
}

QImage ZoomImageViewTest::shownBitmap() const
{
    const std::optional<kit::Image>& image = view->imageView()->image();
    // An empty QImage when the view shows no image yet.
    return image ? image->bitmap() : QImage();
}
