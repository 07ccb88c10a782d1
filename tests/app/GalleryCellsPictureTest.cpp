/*
 * Renders one gallery page built from photos that a sample backend provides, then checks pixels of
 * the photo, the dark page around it, the card's panel, text and icon, and the first thumbnail.
 * The helpers map points to pixels at a fixed scale and count pixels close to a colour. The test
 * waits until one page is recorded as shown and every thumbnail has an image, then renders and
 * saves the picture to the output directory before checking it.
 */
#include "GalleryCellsFixture.h"
#include "Rendering.h"
#include "SampleBackendProcess.h"
#include "TestSupport.h"
#include "UiTestSupport.h"

#include "app/Scenes/Gallery/GalleryCollectionViewLayout.h"
#include "app/Scenes/Gallery/Subviews/GalleryDescriptionView.h"
#include "app/Scenes/Gallery/Subviews/GalleryPhotoCell.h"
#include "app/Scenes/Gallery/Subviews/GalleryPreviewCell.h"

#include "core/NetworkService.h"
#include "core/PhotosProviderService.h"
#include "ui/Colors.h"
#include "ui/Components/LinkLabel.h"
#include "ui/Components/ZoomImageView.h"
#include "ui/Fonts.h"
#include "images/ImageManager.h"
#include "kit/ImageView.h"
#include "kit/Label.h"
#include "kit/ViewSupport.h"
#include "reactive/DisposeBag.h"
#include "reactive/skip.h"

#include <QDir>
#include <QStandardPaths>

#include <gtest/gtest.h>

using namespace std::chrono_literals;
using app::GalleryDescriptionView;
using app::GalleryPhotoCell;
using app::GalleryPreviewCell;

namespace {

// The render scale: one point is two pixels, so point (195, 60) reads pixel (390, 120).
constexpr qreal kScale = 2;

QColor pixelAt(const QImage& picture, const QPointF& point)
{
    return picture.pixelColor((point * kScale).toPoint());
}

// How many pixels of `rect` (points) are within `tolerance` of `color`.
int pixelsNear(const QImage& picture, const QRectF& rect, const QColor& color, int tolerance)
{
    int count = 0;
    // A rectangle of (10, 10, 5, 5) points becomes pixels (20, 20, 10, 10); QRect's bottom() and
    // right() are inclusive, so the loops visit 10 x 10 = 100 pixels.
    const QRect pixels = QRectF(rect.topLeft() * kScale, rect.size() * kScale).toRect();
    for (int y = pixels.top(); y <= pixels.bottom(); ++y) {
        for (int x = pixels.left(); x <= pixels.right(); ++x)
            count += uitest::near(picture.pixelColor(x, y), color, tolerance) ? 1 : 0;
    }
    return count;
}

// Photos of the archive stand-in around the centre of St Petersburg.
QList<core::Photo> archivePhotos()
{
    // The first value the provider publishes is skipped, so only a list published after it is
    // kept; after 20 seconds with nothing, the result is empty and the size assertion reports it.
    const auto provider = std::make_shared<core::PhotosProviderService>(std::make_shared<core::NetworkService>());
    std::optional<QList<core::Photo>> photos;
    rx::DisposeBag bag;
    (provider->visiblePhotos() | rx::skip(1)).subscribe([&](const QList<core::Photo>& list) { photos = list; }).disposed(bag);
    provider->loadPhotos(59.96, 30.36, 59.92, 30.26, 17);
    testsupport::waitUntil([&] { return photos.has_value(); }, 20s);
    // At most three photos are kept, matching the three thumbnails the test inspects.
    return photos.value_or(QList<core::Photo>{}).mid(0, 3);
}

TEST(GalleryCellsPictureTest, PageWithItsCardAndThumbnails)
{
    // Test mode moves the standard paths, which hold the image disk cache, out of the user's
    // folders; clearing both caches makes every image load again.
    QStandardPaths::setTestModeEnabled(true);
    ui::Fonts::registerFonts();
    apptest::configureRatingPrompt();
    images::ImageManager::shared().clearMemoryCache();
    images::ImageManager::shared().clearDiskCache();
    testsupport::SampleBackendProcess backend;
    ASSERT_TRUE(backend.isRunning()) << backend.errorString().toStdString();
    // The archive URL variable is set only around the fetch and removed right after it, so nothing
    // later in the test reads it.
    qputenv("YESTERMAP_ARCHIVE_URL", backend.baseUrl().toUtf8());
    const QList<core::Photo> photos = archivePhotos();
    qunsetenv("YESTERMAP_ARCHIVE_URL");
    ASSERT_EQ(photos.size(), 3) << "the archive has too few photos in view";

    const auto processor = std::make_shared<apptest::RecordingGalleryProcessor>();
    apptest::CellGallery gallery(photos, processor);
    // Collected once; the wait below tolerates null thumbnails until each has an image.
    auto* page = static_cast<GalleryPhotoCell*>(gallery.cell(0, 0));
    ASSERT_NE(page, nullptr);
    std::vector<GalleryPreviewCell*> thumbnails;
    for (int item = 0; item < 3; ++item)
        thumbnails.push_back(static_cast<GalleryPreviewCell*>(gallery.cell(1, item)));
    ASSERT_TRUE(testsupport::waitUntil([&] {
        return processor->shown.size() == 1
            && std::ranges::all_of(thumbnails, [](GalleryPreviewCell* t) { return t && t->photoImageView()->image(); });
    }, 20s));
    const auto cards = gallery.view->visibleSupplementaryViews(app::GalleryCollectionViewLayout::descriptionKind());
    ASSERT_EQ(cards.size(), 1u);
    auto* card = static_cast<GalleryDescriptionView*>(cards.front());
    // A last layout pass brings the card's frames up to date before they are measured and
    // rendered.
    kit::layoutIfNeeded(gallery.window.get());

    const QImage picture = kittest::render(gallery.window.get(), kScale);
    ASSERT_TRUE(picture.save(QDir(testsupport::outputDir()).filePath("gallery-page-with-card.png")));

    QWidget* window = gallery.window.get();
    // The photo fills the page's width in its middle; above and below it the page is near-black.
    const QRectF image = kit::frameIn(page->imageView()->imageView(), window);
    ASSERT_FALSE(image.isEmpty());
    // The sample is taken a quarter of the image height above its centre, still inside the image.
    const QColor photoPixel = pixelAt(picture, image.center() - QPointF(0, image.height() / 4));
    EXPECT_FALSE(uitest::near(photoPixel, ui::Colors::nearBlack(), 12)) << photoPixel.name().toStdString();
    EXPECT_GT(photoPixel.red(), photoPixel.blue()) << "the sepia photo is not shown";
    // Point (195, 60) is the middle of the top of a 390-wide window, above the photo.
    EXPECT_TRUE(uitest::near(pixelAt(picture, QPointF(195, 60)), ui::Colors::nearBlack(), 3));

    // The card's panel: near-black, with white years, the red place icon.
    const QRectF panel = kit::frameIn(card->contentView(), window);
    // Six points inside the panel's corner, clear of its texts.
    EXPECT_TRUE(uitest::near(pixelAt(picture, panel.topLeft() + QPointF(6, 6)), ui::Colors::nearBlack(), 3));
    // More than 20 pixels within 10 of white shows that the label drew its text.
    EXPECT_GT(pixelsNear(picture, kit::frameIn(card->titleLabel(), window), Qt::white, 10), 20) << "no white years";
    EXPECT_GT(pixelsNear(picture, kit::frameIn(card->locationImageView(), window), ui::Colors::red(), 24), 4)
        << "no red place icon";
    EXPECT_GT(pixelsNear(picture, kit::frameIn(card->addressLabel(), window), Qt::white, 10), 20) << "no coordinates";

    // The first thumbnail lies over the page and shows the photo's preview.
    const QRectF thumbnail = kit::frameIn(thumbnails[0], window);
    // The expected colour comes from the centre of the preview bitmap itself; the tolerance of 40
    // allows for scaling it into the thumbnail.
    const QImage preview = thumbnails[0]->photoImageView()->image()->bitmap();
    const QColor expected = preview.pixelColor(preview.width() / 2, preview.height() / 2);
    EXPECT_TRUE(uitest::near(pixelAt(picture, thumbnail.center()), expected, 40))
        << pixelAt(picture, thumbnail.center()).name().toStdString() << " instead of " << expected.name().toStdString();
}

} // namespace
