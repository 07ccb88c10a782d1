// The favourites in the running program, offscreen, against the sample backend: two photos added
// to the favourites in a gallery opened from a photo marker, the map's favourites button opens the
// grid with their previews, a tapped preview opens the gallery where the photo is removed, the
// grid drops it, and the close button returns to the map.
#include "ActionSheetRows.h"
#include "AppUnderTest.h"
#include "MarkerTestSupport.h"
#include "SampleBackendProcess.h"
#include "TestSupport.h"
#include "TouchDriver.h"
#include "UiTestSupport.h"

#include "app/DefaultCoreContainer.h"
#include "app/SceneDelegate.h"
#include "app/Scenes/Favorites/FavoritesPhotoCell.h"
#include "app/Scenes/Favorites/FavoritesVC.h"
#include "app/Scenes/Gallery/GalleryVC.h"
#include "app/Scenes/Map/ExploreMapVC.h"

#include "core/FavoritesProviderLayer.h"
#include "kit/ActionSheetController.h"
#include "kit/Button.h"
#include "kit/CollectionView.h"
#include "kit/DeviceProfile.h"
#include "kit/ImageView.h"
#include "kit/Window.h"
#include "map/MapView.h"
#include "navigation/BarButtonItem.h"
#include "navigation/NavigationBar.h"
#include "navigation/NavigationController.h"
#include "ui/Colors.h"

#include <QDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace std::chrono_literals;
using kittest::TouchDriver;

namespace {

// The favourites screen sits in a navigation controller presented over the main flow. This returns
// null while there is no main flow or nothing is presented over it.
nav::NavigationController* favoritesNavigation(const app::SceneDelegate& scene)
{
    nav::NavigationController* navigation = apptest::mainFlow(scene);
    return navigation ? qobject_cast<nav::NavigationController*>(navigation->presentedViewController()) : nullptr;
}

// Returns the widget's centre in window coordinates, which is the form the touch driver taps at.
QPointF centreInWindow(const QWidget* widget) { return TouchDriver::inWindow(widget, QRectF(widget->rect()).center()); }

// The gallery presented over `presenter`, once its pages are there.
app::GalleryVC* shownGallery(kit::ViewController* presenter)
{
    auto* gallery = presenter ? qobject_cast<app::GalleryVC*>(presenter->presentedViewController()) : nullptr;
    // A gallery only counts once its collection view has visible cells, so callers do not tap into
    // an empty screen.
    return gallery && !gallery->collectionView()->visibleCells().empty() ? gallery : nullptr;
}

std::optional<core::Photo> shownPage(app::GalleryVC* gallery)
{
    const kit::CollectionView* pages = gallery->collectionView();
    // A zero width would make the page division meaningless, so no page is reported until the
    // pages are laid out.
    if (pages->width() <= 0)
        return std::nullopt;
    // The page is the horizontal offset in page widths, rounded. For example, an offset of 780 on
    // a width of 390 gives page 2, read from section 0 of the gallery's data source.
    const int page = int(std::lround(pages->contentOffset().x() / pages->width()));
    const auto item = gallery->dataSource().itemIdentifier({0, page});
    return item ? std::optional<core::Photo>(item->photo) : std::nullopt;
}

std::vector<qint64> shownIds(app::FavoritesVC* screen)
{
    // Layout runs first so the visible cells reflect the current snapshot. A cell with no photo
    // reports -1, so it shows up as a mismatch instead of being skipped.
    screen->collectionView()->layoutIfNeeded();
    std::vector<qint64> ids;
    for (kit::CollectionViewCell* cell : screen->collectionView()->visibleCells()) {
        const auto& photo = static_cast<app::FavoritesPhotoCell*>(cell)->photo();
        ids.push_back(photo ? photo->id : -1);
    }
    return ids;
}

// One backend serves the process; the store and the image cache start empty.
class FavoritesAppTest : public ::testing::Test {
public:
    // A single app instance and backend serve every test in the suite; they are started once
    // before the first test and stopped after the last.
    static void SetUpTestSuite() { apptest::AppUnderTest::start(); }
    static void TearDownTestSuite() { apptest::AppUnderTest::stop(); }
};

TEST_F(FavoritesAppTest, FavouritesAddedInTheGalleryShowInTheGridAndARemovalThereDropsOne)
{
    ASSERT_TRUE(apptest::AppUnderTest::backend().isRunning());
    // The phone profile fixes the layout that the pixel positions below are computed from.
    kit::DeviceProfile::setCurrent(kit::DeviceProfile::phone());
    kit::Window window;
    app::SceneDelegate scene;
    app::ExploreMapVC* map = apptest::launchToMap(scene, window);
    ASSERT_NE(map, nullptr);
    TouchDriver touch(&window);
    // The favourites store is read directly, so each step waits on the stored state rather than on
    // what the screen shows.
    auto favorites = app::DefaultCoreContainer::container().resolve<core::FavoritesProviderLayer>();

    // Picks `title` on the gallery's action sheet with a finger.
    auto choose = [&](app::GalleryVC* gallery, const QString& title) {
        touch.advance(1s);
        touch.tap(centreInWindow(gallery->actionsButton()));
        auto* sheet = qobject_cast<kit::ActionSheetController*>(gallery->presentedViewController());
        ASSERT_NE(sheet, nullptr) << title.toStdString();
        ASSERT_TRUE(testsupport::waitUntil([&] { return apptest::actionSheetRow(sheet, title) != nullptr; }))
            << title.toStdString();
        testsupport::spin(450ms);
        // The QPointer becomes null when the sheet is destroyed, so waiting on it confirms the
        // sheet has gone after the row tap.
        const QPointer<kit::ActionSheetController> shown(sheet);
        touch.advance(1s);
        touch.tap(centreInWindow(apptest::actionSheetRow(sheet, title)));
        ASSERT_TRUE(testsupport::waitUntil([&] { return !shown; })) << title.toStdString();
    };
    auto closeGallery = [&](kit::ViewController* presenter, app::GalleryVC* gallery) {
        touch.advance(1s);
        touch.tap(centreInWindow(gallery->closeButton()));
        ASSERT_TRUE(testsupport::waitUntil([&] { return presenter->presentedViewController() == nullptr; }, 3s));
        testsupport::spin(100ms); // the presentation's container view leaves the window on a later turn
    };

    // A photo marker alone in view, clear of the buttons, opens the gallery.
    map::CameraOptions close;
    // At zoom 15, the helper polls for up to 20 seconds for a photo marker that can be tapped, and
    // the tap lands on that marker's point, mapped from map to window coordinates.
    close.zoom = 15;
    map->map()->setCamera(close);
    std::optional<map::PointAnnotation> marker;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (marker = apptest::tappablePhotoMarker(*map)).has_value(); }, 20000));
    touch.tap(map->map()->mapTo(&window, map->map()->transform().viewPoint(marker->coordinate)));
    app::GalleryVC* gallery = nullptr;
    // The gallery opened from the map is presented over the main flow.
    ASSERT_TRUE(QTest::qWaitFor([&] { return (gallery = shownGallery(apptest::mainFlow(scene))) != nullptr; }, 5000));

    // Its first photo and, picked from the thumbnail strip, its second become favourites.
    const std::optional<core::Photo> first = shownPage(gallery);
    ASSERT_TRUE(first);
    choose(gallery, QStringLiteral("Add to favorites"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return favorites->isFavorite(first->id); }, 3000));
    // Section 1 holds the thumbnail strip, so item 1 there is the gallery's second photo.
    QWidget* thumbnail = gallery->collectionView()->cellForItem({1, 1});
    ASSERT_NE(thumbnail, nullptr) << "the gallery has a second photo";
    touch.advance(1s);
    touch.tap(centreInWindow(thumbnail));
    std::optional<core::Photo> second;
    // The wait ends only when the shown page holds a photo different from the first.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            second = shownPage(gallery);
            return second && second->id != first->id;
        },
        3000));
    testsupport::spin(400ms);
    choose(gallery, QStringLiteral("Add to favorites"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return favorites->isFavorite(second->id); }, 3000));
    closeGallery(apptest::mainFlow(scene), gallery);

    // The map's favourites button opens them full screen, with their previews.
    touch.advance(1s);
    touch.tap(centreInWindow(map->favoritesButton()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return favoritesNavigation(scene) != nullptr; }, 3000));
    nav::NavigationController* navigation = favoritesNavigation(scene);
    auto* screen = qobject_cast<app::FavoritesVC*>(navigation->topViewController());
    ASSERT_NE(screen, nullptr);
    // The grid is expected to list the two favourites in the order they were added.
    ASSERT_TRUE(QTest::qWaitFor([&] { return shownIds(screen) == std::vector<qint64>{first->id, second->id}; }, 5000));
    auto cell = [&](int item) {
        return static_cast<app::FavoritesPhotoCell*>(screen->collectionView()->cellForItem({0, item}));
    };
    // Previews come from the backend, so they get a longer wait than the screen changes.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return cell(0)->imageView()->image().has_value() && cell(1)->imageView()->image().has_value(); }, 15000))
        << "the previews did not arrive";

    window.runLayoutPass();
    const QImage shot = window.grab().toImage();
    ASSERT_TRUE(shot.save(QDir(testsupport::outputDir()).filePath("app-favorites-phone.png")));
    // Points are scaled by the screenshot's pixel ratio. For example, at ratio 2 the point (8, 8)
    // is read from pixel (16, 16).
    const qreal ratio = shot.devicePixelRatio();
    auto pixel = [&](const QImage& image, const QPointF& point) { return image.pixelColor((point * ratio).toPoint()); };
    // The side of one cell in a three-column grid as wide as the window. The third slot assumes a
    // 16-point gap between cells.
    const qreal side = app::FavoritesVC::itemSide(window.width(), 3);
    const QPointF firstOrigin = TouchDriver::inWindow(cell(0), {0, 0});
    const QPointF secondOrigin = TouchDriver::inWindow(cell(1), {0, 0});
    const QPointF third = secondOrigin + QPointF(side + 16, 0); // where a third photo would be
    // The window corner, the empty third slot, and the gap 8 points left of the second cell must
    // all show the near-black background.
    EXPECT_TRUE(uitest::near(pixel(shot, {8, 8}), ui::Colors::nearBlack(), 4));
    EXPECT_TRUE(uitest::near(pixel(shot, third + QPointF(side / 2, side / 2)), ui::Colors::nearBlack(), 4));
    EXPECT_TRUE(uitest::near(pixel(shot, secondOrigin + QPointF(-8, side / 2)), ui::Colors::nearBlack(), 4));
    for (const QPointF& origin : {firstOrigin, secondOrigin}) {
        const QColor centre = pixel(shot, origin + QPointF(side / 2, side / 2));
        // A looser tolerance of 24 here requires each preview's centre to clearly differ from the
        // background.
        EXPECT_FALSE(uitest::near(centre, ui::Colors::nearBlack(), 24)) << "a preview shows " << centre.name().toStdString();
    }

    // A tap on the first preview opens the gallery on it over the favourites; removed there, it
    // leaves the grid.
    touch.advance(1s);
    touch.tap(centreInWindow(cell(0)));
    // The preview opens the gallery over the favourites navigation, not over the map, and shows
    // the tapped photo.
    ASSERT_TRUE(QTest::qWaitFor([&] { return (gallery = shownGallery(navigation)) != nullptr; }, 5000));
    ASSERT_TRUE(shownPage(gallery));
    EXPECT_EQ(shownPage(gallery)->id, first->id);
    choose(gallery, QStringLiteral("Remove from favorites"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !favorites->isFavorite(first->id); }, 3000));
    closeGallery(navigation, gallery);
    // After the gallery closes, the grid keeps only the second favourite, which then moves into
    // the first slot.
    ASSERT_TRUE(QTest::qWaitFor([&] { return shownIds(screen) == std::vector<qint64>{second->id}; }, 5000));
    // Waiting out the collection view's update animation lets the removed cell leave the screen
    // before the pixel check.
    testsupport::spin(kit::CollectionView::updateAnimationDuration + 100ms);
    window.runLayoutPass();
    const QImage after = window.grab().toImage();
    after.save(QDir(testsupport::outputDir()).filePath("app-favorites-after-removal-phone.png"));
    EXPECT_TRUE(uitest::near(pixel(after, secondOrigin + QPointF(side / 2, side / 2)), ui::Colors::nearBlack(), 4))
        << "the second place is empty once the removed photo's cell has gone";

    // The close button returns to the map.
    QWidget* closeFavorites = navigation->navigationBar()->viewFor(screen->closeButton());
    ASSERT_NE(closeFavorites, nullptr);
    touch.advance(1s);
    touch.tap(centreInWindow(closeFavorites));
    ASSERT_TRUE(QTest::qWaitFor([&] { return favoritesNavigation(scene) == nullptr; }, 3000));
    // Closing returns to the same map screen instance that was launched.
    EXPECT_EQ(apptest::mapScreen(scene), map);
}

} // namespace
