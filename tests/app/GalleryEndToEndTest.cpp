// The gallery in the running program, offscreen, against the sample backend: opened from a photo
// marker, a favourite added, the photo saved into the album, and opened again by a tapped
// new-photos notification. Pictures of it go under the test output folder.
#include "ActionSheetRows.h"
#include "AppUnderTest.h"
#include "MarkerTestSupport.h"
#include "SampleBackendProcess.h"
#include "TestSupport.h"
#include "TouchDriver.h"
#include "UiTestSupport.h"

#include "app/AppRouter.h"
#include "app/DefaultCoreContainer.h"
#include "app/Launch/LaunchCoordinator.h"
#include "app/SceneDelegate.h"
#include "app/Scenes/Gallery/GalleryCollectionViewLayout.h"
#include "app/Scenes/Gallery/GalleryVC.h"
#include "app/Scenes/Gallery/Subviews/GalleryDescriptionView.h"
#include "app/Scenes/Gallery/Subviews/GalleryPhotoCell.h"
#include "app/Scenes/Map/ExploreMapVC.h"
#include "app/Scenes/PhotoLocation/PhotoLocationVC.h"

#include "core/FavoritesProviderLayer.h"
#include "core/Push/PushProcessorLayer.h"
#include "di/Container.h"
#include "kit/ActionSheetController.h"
#include "kit/ActivityIndicator.h"
#include "kit/Button.h"
#include "kit/CollectionView.h"
#include "kit/DeviceProfile.h"
#include "kit/ImageView.h"
#include "kit/Label.h"
#include "kit/Window.h"
#include "map/MapView.h"
#include "navigation/NavigationController.h"
#include "photos/PhotoLibrary.h"
#include "ui/Colors.h"
#include "ui/Components/AlertView.h"
#include "ui/Components/LinkLabel.h"

#include <QDir>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>

#include <gtest/gtest.h>

using namespace std::chrono_literals;
using kittest::TouchDriver;

namespace {

// Compared as a whole rgb() value, so only an exact match counts; isSepia excludes it so the empty
// background never passes for image content.
constexpr QRgb kNearBlack = 0xFF181E24;

// Returns the gallery only while it is the controller presented by the main flow's navigation, and
// null otherwise, so the waits below can poll it for both opening and closing.
app::GalleryVC* galleryScreen(const app::SceneDelegate& scene)
{
    nav::NavigationController* navigation = apptest::mainFlow(scene);
    return navigation ? qobject_cast<app::GalleryVC*>(navigation->presentedViewController()) : nullptr;
}

// True when any banner found under host shows exactly this text; the tests poll it to learn that a
// favourite or a save has finished.
bool showsBanner(QWidget* host, const QString& text)
{
    for (const ui::AlertView* banner : uitest::banners(host))
        if (banner->label()->text() == text)
            return true;
    return false;
}

// Centre of the widget in window coordinates, the point that TouchDriver taps.
QPointF centreInWindow(const QWidget* widget) { return TouchDriver::inWindow(widget, QRectF(widget->rect()).center()); }

// Photo behind page `page` of section 0, or nullopt when the data source has no item there, so
// callers can assert before they dereference it.
std::optional<core::Photo> photoOfPage(app::GalleryVC* gallery, int page)
{
    const auto item = gallery->dataSource().itemIdentifier({0, page});
    return item ? std::optional<core::Photo>(item->photo) : std::nullopt;
}

// Page from the horizontal offset rounded to whole widths: an offset of 780 with a width of 390
// gives page 2. It returns -1 before the collection has a width, which keeps it from dividing by
// zero.
int currentPage(app::GalleryVC* gallery)
{
    const kit::CollectionView* collection = gallery->collectionView();
    return collection->width() > 0 ? int(std::lround(collection->contentOffset().x() / collection->width())) : -1;
}

// Red must exceed blue by more than 8: (200,150,120) passes and a grey (80,80,80) fails.
bool isSepia(const QColor& colour) { return colour.red() > colour.blue() + 8 && colour.rgb() != kNearBlack; }

class GalleryEndToEndTest : public ::testing::Test {
public:
    // Runs once for the suite. The config, data and home folders are pointed into one temporary
    // directory, so settings, favourites and the saved album stay out of the user's own folders.
    // The variables are set before the backend starts.
    static void SetUpTestSuite()
    {
        s_home = std::make_unique<QTemporaryDir>();
        qputenv("XDG_CONFIG_HOME", QDir(s_home->path()).filePath(QStringLiteral("config")).toUtf8());
        qputenv("XDG_DATA_HOME", QDir(s_home->path()).filePath(QStringLiteral("data")).toUtf8());
        qputenv("HOME", s_home->path().toUtf8()); // the pictures folder is ~/Pictures
        s_backend = std::make_unique<testsupport::SampleBackendProcess>();
        apptest::pointTheAppAt(*s_backend);
    }
    // Only the backend is stopped here; s_home lives until static destruction.
    static void TearDownTestSuite() { s_backend.reset(); }

protected:
    // Each test gets a fresh window and scene, launched to the map on the phone profile. The
    // previous profile is kept for TearDown.
    void SetUp() override
    {
        ASSERT_TRUE(s_backend->isRunning());
        m_previous = kit::DeviceProfile::current();
        kit::DeviceProfile::setCurrent(kit::DeviceProfile::phone());
        m_window = std::make_unique<kit::Window>();
        m_scene = std::make_unique<app::SceneDelegate>();
        ASSERT_NE(apptest::launchToMap(*m_scene, *m_window), nullptr);
    }
    // The scene is released before the window it was launched into, and then the profile is
    // restored.
    void TearDown() override
    {
        m_scene.reset();
        m_window.reset();
        kit::DeviceProfile::setCurrent(m_previous);
    }

    // The image format follows the extension of `name`.
    void save(const QImage& picture, const char* name) const
    {
        picture.save(QDir(testsupport::outputDir()).filePath(QString::fromLatin1(name)));
    }
    QImage shot() const { return m_window->grab().toImage(); }
    // Scales a point in window coordinates by the image's device pixel ratio: at ratio 2 the point
    // (10.5, 20) reads pixel (21, 40).
    QColor pixel(const QImage& image, const QPointF& point) const
    {
        const qreal ratio = image.devicePixelRatio();
        return image.pixelColor(QPoint(int(point.x() * ratio), int(point.y() * ratio)));
    }

    // Chooses `title` on the gallery's action sheet, opened with a tap on the actions button.
    void choose(app::GalleryVC* gallery, const QString& title, const char* picture = nullptr)
    {
        TouchDriver touch(m_window.get());
        touch.tap(centreInWindow(gallery->actionsButton()));
        auto* sheet = qobject_cast<kit::ActionSheetController*>(gallery->presentedViewController());
        ASSERT_NE(sheet, nullptr);
        // The rows appear after the sheet is presented, so the row for `title` is awaited before
        // anything is tapped.
        ASSERT_TRUE(testsupport::waitUntil([&] { return apptest::actionSheetRow(sheet, title) != nullptr; }));
        // Lets the sheet's presentation settle before the picture or the tap.
        testsupport::spin(450ms);
        if (picture) {
            const QImage image = shot();
            save(image, picture);
            // The screen is dimmed around the sheet; the sheet's rows are light.
            const QColor dimmed = pixel(image, QPointF(m_window->width() / 2.0, 150));
            EXPECT_LT(dimmed.lightness(), 60) << dimmed.name().toStdString();
            const QWidget* cancel = apptest::actionSheetRow(sheet, QStringLiteral("Cancel"));
            // The Cancel row is sampled 12 points in from its left edge, away from its centred
            // text.
            EXPECT_EQ(pixel(image, TouchDriver::inWindow(cancel, QPointF(12, cancel->height() / 2.0))), QColor(Qt::white));
        }
        // The QPointer goes null when the sheet is destroyed, which is how its dismissal is
        // detected.
        const QPointer<kit::ActionSheetController> guard(sheet);
        // Puts a second between the tap that opened the sheet and the tap on the row.
        touch.advance(1s);
        touch.tap(centreInWindow(apptest::actionSheetRow(sheet, title)));
        ASSERT_TRUE(testsupport::waitUntil([&] { return !guard; }));
    }

    // Shared by every test in the suite and created in SetUpTestSuite.
    static std::unique_ptr<QTemporaryDir> s_home;
    static std::unique_ptr<testsupport::SampleBackendProcess> s_backend;
    // Profile in effect before SetUp, restored in TearDown.
    kit::DeviceProfile m_previous;
    std::unique_ptr<kit::Window> m_window;
    std::unique_ptr<app::SceneDelegate> m_scene;
};

std::unique_ptr<QTemporaryDir> GalleryEndToEndTest::s_home;
std::unique_ptr<testsupport::SampleBackendProcess> GalleryEndToEndTest::s_backend;

TEST_F(GalleryEndToEndTest, FromAPhotoMarkerToAFavouriteAndASavedPhoto)
{
    app::ExploreMapVC* map = apptest::mapScreen(*m_scene);
    // At zoom 15 a photo marker can stand alone in view, which tappablePhotoMarker waits for.
    map::CameraOptions close;
    close.zoom = 15;
    map->map()->setCamera(close);
    std::optional<map::PointAnnotation> marker;
    // Polls for up to 20 s and keeps the marker it finds, since the markers arrive from the
    // backend.
    ASSERT_TRUE(QTest::qWaitFor([&] { return (marker = apptest::tappablePhotoMarker(*map)).has_value(); }, 20000))
        << map->viewModel().photosAnnotationManager()->annotations().size() << " photo markers, none alone in view";
    const map::LatLng tapped = marker->coordinate;

    // A tap on the marker opens the gallery; its pages come a second later, the marker's photo first.
    TouchDriver touch(m_window.get());
    // The marker's coordinate is projected into the map view and then mapped to window coordinates
    // for the tap.
    touch.tap(map->map()->mapTo(m_window.get(), map->map()->transform().viewPoint(tapped)));
    ASSERT_TRUE(QTest::qWaitFor([&] { return galleryScreen(*m_scene) != nullptr; }, 3000));
    // Timed from the gallery's appearance; 850 ms rather than a full second leaves room for timing
    // slack.
    QElapsedTimer sinceOpened;
    sinceOpened.start();
    app::GalleryVC* gallery = galleryScreen(*m_scene);
    kit::CollectionView* collection = gallery->collectionView();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !collection->visibleCells().empty(); }, 3000));
    EXPECT_GE(sinceOpened.elapsed(), 850) << "the pages wait a second";
    // The first page must hold the tapped marker's photo, matching its coordinate to within 1e-9.
    const std::optional<core::Photo> opened = photoOfPage(gallery, 0);
    ASSERT_TRUE(opened);
    EXPECT_NEAR(opened->location.latitude, tapped.latitude, 1e-9);
    EXPECT_NEAR(opened->location.longitude, tapped.longitude, 1e-9);
    EXPECT_EQ(currentPage(gallery), 0);

    // Its full image arrives; the picture of the gallery with its card, strip and marker.
    auto* page = qobject_cast<app::GalleryPhotoCell*>(collection->cellForItem({0, 0}));
    ASSERT_NE(page, nullptr);
    QImage detail;
    // Waits up to 15 s for the point 40% down the window to turn sepia, which shows that the full
    // image is drawn.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            detail = shot();
            return isSepia(pixel(detail, QPointF(m_window->width() / 2.0, m_window->height() * 0.4)));
        },
        15000))
        << "no image at the page's centre";
    testsupport::spin(500ms);
    detail = shot();
    save(detail, "gallery-detail.png");
    // Frame of the current-photo thumb in window coordinates. Its vertical centre line is scanned
    // for a pixel within 12 of ui::Colors::yellow().
    const QRect markerFrame(gallery->currentPhotoThumb()->mapTo(m_window.get(), QPoint()),
                            gallery->currentPhotoThumb()->size());
    bool yellowMarker = false;
    for (int y = markerFrame.top(); y <= markerFrame.bottom(); ++y)
        yellowMarker = yellowMarker || uitest::near(pixel(detail, QPointF(markerFrame.center().x(), y)), ui::Colors::yellow(), 12);
    EXPECT_TRUE(yellowMarker) << "the yellow marker under the current thumbnail";
    // Item 0 of section 1 is the opened photo's thumbnail; it must sit centred under the marker,
    // to within a pixel.
    QWidget* thumbnail = collection->cellForItem({1, 0});
    ASSERT_NE(thumbnail, nullptr);
    EXPECT_NEAR(centreInWindow(thumbnail).x(), markerFrame.center().x(), 1);
    const QPointF thumbnailCentre = centreInWindow(thumbnail);
    EXPECT_TRUE(isSepia(pixel(detail, thumbnailCentre))) << "the thumbnail shows its preview";
    const auto cards = collection->visibleSupplementaryViews(QStringLiteral("GalleryDescriptionView"));
    ASSERT_FALSE(cards.empty());

    // A tap on the page hides the card, the strip and the marker; the picture of the photo alone.
    touch.advance(1s);
    // A tap at y 300 on the page toggles the card, strip and marker; the same tap below brings
    // them back.
    touch.tap(QPointF(m_window->width() / 2.0, 300));
    ASSERT_TRUE(QTest::qWaitFor([&] { return gallery->currentPhotoThumb()->isHidden(); }, 2000));
    testsupport::spin(450ms);
    const QImage hidden = shot();
    save(hidden, "gallery-hidden.png");
    EXPECT_EQ(gallery->layout()->displayState(), app::GalleryCollectionViewLayout::DisplayState::hidden);
    // Only the near-black background remains where the thumbnail was.
    EXPECT_EQ(pixel(hidden, thumbnailCentre).rgb(), kNearBlack) << "the thumbnail left";
    EXPECT_TRUE(isSepia(pixel(hidden, QPointF(m_window->width() / 2.0, m_window->height() * 0.4)))) << "the photo stays";
    touch.advance(1s);
    touch.tap(QPointF(m_window->width() / 2.0, 300));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !gallery->currentPhotoThumb()->isHidden(); }, 2000));
    testsupport::spin(450ms);

    // Added to the favourites from the action sheet (its picture taken on the way).
    const QString added = QStringLiteral("The photo has been successfully added to favorites");
    choose(gallery, QStringLiteral("Add to favorites"), "gallery-action-sheet.png");
    ASSERT_TRUE(QTest::qWaitFor([&] { return showsBanner(gallery->view(), added); }, 5000));
    // Resolves the app's own favourites provider, so the check sees what was stored and not only
    // the banner.
    auto favorites = app::DefaultCoreContainer::container().resolve<core::FavoritesProviderLayer>();
    EXPECT_TRUE(favorites->isFavorite(opened->id));

    // Saved into the album: the spinner turns until the toast, and the file carries the place.
    const QString saved = QStringLiteral("The photo has been successfully saved");
    choose(gallery, QStringLiteral("Save"));
    // Sampled right after the tap as well as in each poll, so a spinner that starts before the
    // first poll is still seen.
    bool spun = gallery->activityIndicator()->isAnimating();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            spun = spun || gallery->activityIndicator()->isAnimating();
            return showsBanner(gallery->view(), saved);
        },
        15000));
    EXPECT_TRUE(spun);
    EXPECT_FALSE(gallery->activityIndicator()->isAnimating());
    // The album is read from Pictures under the temporary home, so the one-album, one-asset checks
    // see only this suite's save.
    photos::PhotoLibrary library(QDir(s_home->path()).filePath(QStringLiteral("Pictures")));
    const auto albums = library.fetchAlbums(QStringLiteral("Yestermap"));
    ASSERT_EQ(albums.size(), 1);
    const auto assets = library.fetchAssets(albums.first());
    ASSERT_TRUE(assets.has_value()) << assets.error().localizedDescription().toStdString();
    ASSERT_EQ(assets.value().size(), 1);
    const photos::AssetMetadata& metadata = assets.value().first().metadata;
    ASSERT_TRUE(metadata.location);
    // Location comes back from the file's metadata and must match within 1e-5 degrees. The
    // creation year must fall within yearFrom..yearTo.
    EXPECT_NEAR(metadata.location->latitude, opened->location.latitude, 1e-5);
    EXPECT_NEAR(metadata.location->longitude, opened->location.longitude, 1e-5);
    ASSERT_TRUE(metadata.creationDate);
    EXPECT_GE(metadata.creationDate->date().year(), opened->yearFrom);
    EXPECT_LE(metadata.creationDate->date().year(), opened->yearTo);

    // The photo's place on the small map, from the card's coordinates; another photo picked there
    // brings the gallery to its page.
    app::GalleryDescriptionView* card = nullptr;
    // The card of page 0 is the description view whose index path is (0, 0).
    for (kit::CollectionReusableView* view : collection->visibleSupplementaryViews(app::GalleryCollectionViewLayout::descriptionKind()))
        if (view->layoutAttributes().indexPath == kit::IndexPath{0, 0})
            card = qobject_cast<app::GalleryDescriptionView*>(view);
    ASSERT_NE(card, nullptr);
    ui::LinkLabel* address = card->addressLabel();
    touch.advance(1s);
    // Taps the middle of the text (half the size hint's width), not of the label, which may be
    // wider than its text.
    touch.tap(TouchDriver::inWindow(address, QPointF(address->sizeHint().width() / 2.0, address->height() / 2.0)));
    ASSERT_TRUE(QTest::qWaitFor([&] { return qobject_cast<app::PhotoLocationVC*>(gallery->presentedViewController()); },
                                3000));
    auto* sheet = qobject_cast<app::PhotoLocationVC*>(gallery->presentedViewController());
    testsupport::spin(600ms); // slid into place
    map::MapView* small = sheet->map();
    const QImage place = shot();
    save(place, "gallery-photo-location.png");
    const QRect sheetFrame(sheet->view()->mapTo(m_window.get(), QPoint()), sheet->view()->size());
    // The sheet is anchored to the window's bottom edge and is 400 tall.
    EXPECT_EQ(sheetFrame.bottom() + 1, m_window->height());
    EXPECT_EQ(sheetFrame.height(), 400);
    EXPECT_NE(pixel(place, sheetFrame.center()).rgb(), kNearBlack) << "the small map fills the sheet";
    // With LT and +1 the lightness at y 150 may not rise above its value in the detail picture.
    EXPECT_LT(pixel(place, QPointF(m_window->width() / 2.0, 150)).lightness(),
              pixel(detail, QPointF(m_window->width() / 2.0, 150)).lightness() + 1)
        << "the gallery is dimmed behind the sheet";
    // Each page's photo location is projected into the small map's view coordinates.
    std::vector<QPointF> points;
    const int pages = collection->numberOfItems(0);
    for (int k = 0; k < pages; ++k) {
        const core::Photo photo = *photoOfPage(gallery, k);
        points.push_back(small->transform().viewPoint({photo.location.latitude, photo.location.longitude}));
    }
    int picked = -1;
    const QRectF inside = QRectF(small->rect()).adjusted(30, 30, -30, -30);
    // Picks the first page after 0 whose point lies at least 30 inside the map's edges and more
    // than 30 away, on x or y, from every other page's point, so the tap reaches only its marker.
    // For example, (100,100) and (120,150) count as apart because 50 > 30.
    for (int k = 1; k < pages && picked < 0; ++k) {
        bool alone = inside.contains(points[size_t(k)]);
        for (int other = 0; other < pages && alone; ++other) {
            const QPointF delta = points[size_t(other)] - points[size_t(k)];
            alone = other == k || std::abs(delta.x()) > 30 || std::abs(delta.y()) > 30;
        }
        if (alone)
            picked = k;
    }
    ASSERT_GT(picked, 0) << "no other photo alone on the small map among " << pages;
    touch.advance(1s);
    touch.tap(TouchDriver::inWindow(small, points[size_t(picked)]));
    ASSERT_TRUE(QTest::qWaitFor([&] { return gallery->presentedViewController() == nullptr; }, 3000))
        << "the sheet closes after the pick";
    // After the sheet closes, the gallery must scroll to the picked page.
    ASSERT_TRUE(QTest::qWaitFor([&] { return currentPage(gallery) == picked; }, 3000))
        << "on page " << currentPage(gallery) << ", picked " << picked;

    // Closed: back on the map.
    touch.advance(1s);
    touch.tap(centreInWindow(gallery->closeButton()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return galleryScreen(*m_scene) == nullptr; }, 3000));
}

TEST_F(GalleryEndToEndTest, ATappedNewPhotosNotificationOpensTheGalleryOnItsFirstPhoto)
{
    QJsonArray photos;
    // The three photos share one place and year range; only cid, file and title differ.
    for (int cid : {100003, 100010, 100017}) {
        photos.append(QJsonObject{{QStringLiteral("cid"), cid},
                                  {QStringLiteral("file"), QStringLiteral("n/x/z0%1.jpg").arg(cid)},
                                  {QStringLiteral("year"), 1927},
                                  {QStringLiteral("year2"), 1935},
                                  {QStringLiteral("title"), QStringLiteral("Photo %1").arg(cid)},
                                  {QStringLiteral("dir"), QStringLiteral("n")},
                                  {QStringLiteral("geo"), QJsonArray{59.93, 30.31}}});
    }
    // newPhotos carries the array as a compact JSON string, not as a nested array.
    const QVariantMap payload{
        {QStringLiteral("notificationType"), QStringLiteral("new_photos_subscription")},
        {QStringLiteral("newPhotos"), QString::fromUtf8(QJsonDocument(photos).toJson(QJsonDocument::Compact))}};
    auto processor = app::DefaultCoreContainer::container().resolve<core::PushProcessorLayer>();
    processor->process(payload);

    ASSERT_TRUE(QTest::qWaitFor([&] { return galleryScreen(*m_scene) != nullptr; }, 3000));
    app::GalleryVC* gallery = galleryScreen(*m_scene);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !gallery->collectionView()->visibleCells().empty(); }, 3000));
    const std::optional<core::Photo> first = photoOfPage(gallery, 0);
    ASSERT_TRUE(first);
    // The gallery opens on the payload's first photo, with exactly three pages.
    EXPECT_EQ(first->id, 100003);
    EXPECT_EQ(gallery->collectionView()->numberOfItems(0), 3);
    EXPECT_EQ(currentPage(gallery), 0);
}

} // namespace
