// The favourites in the running program, offscreen, against the sample backend: two archive
// photos become favourites through the app's own favourites service, the map's favourites button
// opens the grid with their previews, a removal made elsewhere drops a cell, and the close button
// returns to the map.
#include "AppUnderTest.h"
#include "SampleBackendProcess.h"
#include "TestSupport.h"
#include "TouchDriver.h"
#include "UiTestSupport.h"

#include "app/DefaultCoreContainer.h"
#include "app/SceneDelegate.h"
#include "app/Scenes/Favorites/FavoritesPhotoCell.h"
#include "app/Scenes/Favorites/FavoritesVC.h"
#include "app/Scenes/Map/ExploreMapVC.h"

#include "core/FavoritesProviderLayer.h"
#include "core/PhotosProviderLayer.h"
#include "kit/Button.h"
#include "kit/CollectionView.h"
#include "kit/DeviceProfile.h"
#include "kit/ImageView.h"
#include "kit/Window.h"
#include "navigation/BarButtonItem.h"
#include "navigation/NavigationBar.h"
#include "navigation/NavigationController.h"
#include "ui/Colors.h"

#include <QDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

nav::NavigationController* favoritesNavigation(const app::SceneDelegate& scene)
{
    nav::NavigationController* navigation = apptest::mainFlow(scene);
    return navigation ? qobject_cast<nav::NavigationController*>(navigation->presentedViewController()) : nullptr;
}

std::vector<qint64> shownIds(app::FavoritesVC* screen)
{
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
    static void SetUpTestSuite() { apptest::AppUnderTest::start(); }
    static void TearDownTestSuite() { apptest::AppUnderTest::stop(); }
};

TEST_F(FavoritesAppTest, TheMapsButtonOpensTheFavoritesWhichFollowTheStore)
{
    ASSERT_TRUE(apptest::AppUnderTest::backend().isRunning());
    kit::DeviceProfile::setCurrent(kit::DeviceProfile::phone());
    kit::Window window;
    app::SceneDelegate scene;
    app::ExploreMapVC* map = apptest::launchToMap(scene, window);
    ASSERT_NE(map, nullptr);

    // Two photos of the archive near the Winter Palace, made favourites through the service the
    // app's container hands out (a gallery would use one of its own the same way).
    di::Container& container = app::DefaultCoreContainer::container();
    auto photosProvider = container.resolve<core::PhotosProviderLayer>();
    QList<core::Photo> archive;
    rx::DisposeBag bag;
    photosProvider->visiblePhotos().subscribe([&](const QList<core::Photo>& list) { archive = list; }, bag);
    photosProvider->loadPhotos(59.945, 30.33, 59.935, 30.30, 17);
    ASSERT_TRUE(QTest::qWaitFor([&] { return archive.size() >= 2; }, 15000)) << "the archive sent " << archive.size();
    const core::Photo first = archive[0];
    const core::Photo second = archive[1];
    auto favorites = container.resolve<core::FavoritesProviderLayer>();
    for (const core::Photo& photo : {first, second}) {
        bool added = false;
        favorites->addFavorite(photo, [&](base::Result<void> result) { added = result.has_value(); });
        ASSERT_TRUE(added) << photo.id;
    }

    // The map's favourites button opens them full screen, with their previews.
    QTest::mouseClick(map->favoritesButton(), Qt::LeftButton, {}, map->favoritesButton()->rect().center());
    ASSERT_TRUE(QTest::qWaitFor([&] { return favoritesNavigation(scene) != nullptr; }, 3000));
    nav::NavigationController* navigation = favoritesNavigation(scene);
    auto* screen = qobject_cast<app::FavoritesVC*>(navigation->topViewController());
    ASSERT_NE(screen, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return shownIds(screen) == std::vector<qint64>{first.id, second.id}; }, 5000));
    auto cell = [&](int item) {
        return static_cast<app::FavoritesPhotoCell*>(screen->collectionView()->cellForItem({0, item}));
    };
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return cell(0)->imageView()->image().has_value() && cell(1)->imageView()->image().has_value(); }, 15000))
        << "the previews did not arrive";

    window.runLayoutPass();
    const QImage shot = window.grab().toImage();
    ASSERT_TRUE(shot.save(QDir(testsupport::outputDir()).filePath("app-favorites-phone.png")));
    const qreal ratio = shot.devicePixelRatio();
    auto pixel = [&](const QPointF& point) { return shot.pixelColor((point * ratio).toPoint()); };
    const qreal side = app::FavoritesVC::itemSide(window.width(), 3);
    const QPointF firstOrigin = kittest::TouchDriver::inWindow(cell(0), {0, 0});
    const QPointF secondOrigin = kittest::TouchDriver::inWindow(cell(1), {0, 0});
    const QPointF third = secondOrigin + QPointF(side + 16, 0); // where a third photo would be
    EXPECT_TRUE(uitest::near(pixel({8, 8}), ui::Colors::nearBlack(), 4));
    EXPECT_TRUE(uitest::near(pixel(third + QPointF(side / 2, side / 2)), ui::Colors::nearBlack(), 4));
    EXPECT_TRUE(uitest::near(pixel(secondOrigin + QPointF(-8, side / 2)), ui::Colors::nearBlack(), 4));
    for (const QPointF& origin : {firstOrigin, secondOrigin}) {
        const QColor centre = pixel(origin + QPointF(side / 2, side / 2));
        EXPECT_FALSE(uitest::near(centre, ui::Colors::nearBlack(), 24)) << "a preview shows " << centre.name().toStdString();
    }

    // A removal made through another provider of the same store drops the cell.
    bool removed = false;
    favorites->removeFavorite(first, [&](base::Result<void> result) { removed = result.has_value(); });
    ASSERT_TRUE(removed);
    ASSERT_TRUE(QTest::qWaitFor([&] { return shownIds(screen) == std::vector<qint64>{second.id}; }, 5000));

    // The close button returns to the map.
    QWidget* close = navigation->navigationBar()->viewFor(screen->closeButton());
    ASSERT_NE(close, nullptr);
    QTest::mouseClick(close, Qt::LeftButton, {}, close->rect().center());
    ASSERT_TRUE(QTest::qWaitFor([&] { return favoritesNavigation(scene) == nullptr; }, 3000));
    EXPECT_EQ(apptest::mapScreen(scene), map);
}

} // namespace
