// The program in one process, offscreen, against the sample backend: subscribe to an area from
// the map, have the backend deliver new photos twice, open the subscriptions list from the map, its
// photos grouped by delivery and one of them in the gallery, and delete the subscription by a full
// swipe.
#include "AppUnderTest.h"
#include "CloudBackend.h"
#include "Rendering.h"
#include "SampleBackendProcess.h"
#include "TestSupport.h"
#include "TouchDriver.h"
#include "UiTestSupport.h"

#include "app/AppRouter.h"
#include "app/Launch/LaunchCoordinator.h"
#include "app/SceneDelegate.h"
#include "app/Scenes/Favorites/FavoritesPhotoCell.h"
#include "app/Scenes/Gallery/GalleryVC.h"
#include "app/Scenes/Map/ExploreMapVC.h"
#include "app/Scenes/Subscriptions/SubscriptionsVC.h"
#include "app/Scenes/Subscriptions/Subviews/SubscriptionCell.h"
#include "app/Scenes/SubscriptionsPhotos/SubscriptionsPhotosVC.h"

#include "kit/Button.h"
#include "kit/CollectionView.h"
#include "kit/DeviceProfile.h"
#include "kit/ImageView.h"
#include "kit/Label.h"
#include "kit/TableView.h"
#include "kit/ViewSupport.h"
#include "kit/Window.h"
#include "map/MapView.h"
#include "navigation/Animations.h"
#include "navigation/NavigationBar.h"
#include "navigation/NavigationController.h"
#include "ui/Components/AlertView.h"

#include <QDir>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace std::chrono_literals;

namespace {

// The background colour, compared through uitest::near, so a small difference from rendering still
// matches.
const QColor kNearBlack(0x18, 0x1E, 0x24);

using apptest::mainFlow;
using apptest::mapScreen;

// Follows the main flow to its presented navigation controller and then to that controller's top
// screen. Any missing or wrong-typed step gives null, so the result works as a wait condition.
app::SubscriptionsVC* subscriptionsScreen(const app::SceneDelegate& scene)
{
    nav::NavigationController* flow = mainFlow(scene);
    auto* presented = flow ? qobject_cast<nav::NavigationController*>(flow->presentedViewController()) : nullptr;
    return presented ? qobject_cast<app::SubscriptionsVC*>(presented->topViewController()) : nullptr;
}

// True only if a banner under host has exactly this text.
bool toastShown(const QWidget* host, const QString& text)
{
    for (const ui::AlertView* banner : uitest::banners(host))
        if (banner->label()->text() == text)
            return true;
    return false;
}

// One backend for the process: the services are configured once per process, with its addresses.
class AppSubscriptionsTest : public ::testing::TestWithParam<const char*> {
public:
    static void SetUpTestSuite()
    {
        // The cloudtest helpers get the same backend address as the app, so the subscriptions they
        // read and the photos they deliver are the app's own.
        apptest::AppUnderTest::start();
        cloudtest::CloudBackend::baseUrl = apptest::AppUnderTest::backend().baseUrl();
    }
    static void TearDownTestSuite() { apptest::AppUnderTest::stop(); }
};

TEST_P(AppSubscriptionsTest, SubscribeReceiveNewPhotosSeeThemListedAndDeleteByAFullSwipe)
{
    const QString profileName = QString::fromLatin1(GetParam());
    ASSERT_TRUE(apptest::AppUnderTest::backend().isRunning());
    const kit::DeviceProfile previous = kit::DeviceProfile::current();
    kit::DeviceProfile::setCurrent(*kit::DeviceProfile::named(profileName));
    struct RestoreProfile {
        kit::DeviceProfile profile;
        ~RestoreProfile() { kit::DeviceProfile::setCurrent(profile); }
    } restore{previous};
    kit::Window window;
    app::SceneDelegate scene;
    app::ExploreMapVC* map = apptest::launchToMap(scene, window);
    ASSERT_NE(map, nullptr);

    // Subscribe to a small area of St Petersburg.
    ASSERT_TRUE(apptest::closeInOnAFewPhotos(*map));
    QTest::mouseClick(map->subscribeButton(), Qt::LeftButton, {}, map->subscribeButton()->rect().center());
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return toastShown(map->view(), "You have successfully subscribed to updates on this location"); }, 15000));

    // The backend finds new photos in it.
    const QJsonArray documents = cloudtest::storedSubscriptions();
    // Exactly one stored subscription is expected. The deletion at the end of the test is what
    // keeps the next run at one.
    ASSERT_EQ(documents.size(), 1) << "each run deletes its subscription";
    // The id is the last '/'-separated part of the document's name; for example, "a/b/xyz" gives
    // "xyz".
    const QString id = documents[0].toObject().value("name").toString().section('/', -1);
    // The counts used from here on are the ones the backend reports as delivered, not the 3 and 2
    // that were asked for.
    const int firstDelivery = cloudtest::simulateNewPhotos(id, 3).value("delivered").toInt();
    ASSERT_GT(firstDelivery, 0);
    // The second delivery gets a later time, so the two deliveries fall into separate sections.
    QTest::qWait(5); // a later time for the second delivery
    const int secondDelivery = cloudtest::simulateNewPhotos(id, 2).value("delivered").toInt();
    ASSERT_GT(secondDelivery, 0);
    const int delivered = firstDelivery + secondDelivery;

    // The list opens from the map's list button and shows the new photos with the chevron.
    QTest::mouseClick(map->subscribeListButton(), Qt::LeftButton, {}, map->subscribeListButton()->rect().center());
    ASSERT_TRUE(QTest::qWaitFor([&] { return subscriptionsScreen(scene) != nullptr; }, 5000));
    app::SubscriptionsVC* list = subscriptionsScreen(scene);
    kit::TableView* table = list->tableView();
    ASSERT_TRUE(QTest::qWaitFor([&] { return table->numberOfSections() == 1 && table->numberOfRows(0) == 1; }, 10000));
    auto* cell = static_cast<app::SubscriptionCell*>(table->cellForRow({0, 0}));
    ASSERT_NE(cell, nullptr);
    // The count label must end with the total; for example, deliveries of 3 and 2 give " + 5".
    EXPECT_TRUE(cell->countLabel()->text().endsWith(QStringLiteral(" + %1").arg(delivered)))
        << cell->countLabel()->text().toStdString();
    EXPECT_TRUE(cell->indicatorView()->isVisible());
    // The map opens over St Petersburg, whose address the sample geocoder gives as the title.
    EXPECT_TRUE(cell->titleLabel()->text().contains(QStringLiteral("Saint Petersburg")))
        << cell->titleLabel()->text().toStdString();

    // Waits for the table's update animation plus 100 ms, and runs layout, so the render shows the
    // settled state.
    QTest::qWait(int((kit::TableView::updateAnimationDuration + 100ms).count()));
    window.runLayoutPass();
    // The window is rendered at scale 2, so every window point below is doubled before a pixel is
    // read.
    const QImage image = kittest::render(&window, 2);
    EXPECT_TRUE(image.save(QDir(testsupport::outputDir()).filePath(QStringLiteral("app-subscriptions-%1.png").arg(profileName))));
    // A point 60 points below the only row must show the background.
    const QPointF belowRows = kittest::TouchDriver::inWindow(table, QPointF(table->width() / 2, table->rectForRow({0, 0}).bottom() + 60));
    EXPECT_TRUE(uitest::near(image.pixelColor((belowRows * 2).toPoint()), kNearBlack));
    int white = 0;
    // The chevron's rectangle in 2x pixels. More than 4 pixels with lightness above 200 count as a
    // drawn white chevron.
    const QRect chevron(kittest::TouchDriver::inWindow(cell->indicatorView(), QPointF()).toPoint() * 2,
                        cell->indicatorView()->size() * 2);
    for (int y = chevron.top(); y <= chevron.bottom(); ++y)
        for (int x = chevron.left(); x <= chevron.right(); ++x)
            white += image.pixelColor(x, y).lightness() > 200 ? 1 : 0;
    EXPECT_GT(white, 4) << "the white chevron";

    // The row opens the new photos, one section per delivery; one of them opens in the gallery.
    kittest::TouchDriver touch(&window);
    // The presented controller is the navigation controller in which subscriptionsScreen found the
    // list.
    auto* flow = static_cast<nav::NavigationController*>(mainFlow(scene)->presentedViewController());
    // rectForRow is in content coordinates. Subtracting the vertical content offset gives the
    // row's position on the table widget.
    touch.tap(kittest::TouchDriver::inWindow(table, table->rectForRow({0, 0}).center() - QPointF(0, table->contentOffset().y())));
    ASSERT_TRUE(QTest::qWaitFor([&] { return qobject_cast<app::SubscriptionsPhotosVC*>(flow->topViewController()); }, 5000));
    auto* photosScreen = qobject_cast<app::SubscriptionsPhotosVC*>(flow->topViewController());
    kit::CollectionView* grid = photosScreen->collectionView();
    // One section per delivery, each sized by the backend's count for that delivery.
    ASSERT_TRUE(QTest::qWaitFor([&] { return grid->numberOfSections() == 2; }, 5000));
    EXPECT_EQ(grid->numberOfItems(0), firstDelivery);
    EXPECT_EQ(grid->numberOfItems(1), secondDelivery);
    // The first photo of the second delivery.
    const kit::IndexPath tapped{1, 0};
    // Waits until every delivered photo has a visible cell showing an image, which also requires
    // that all of them fit on screen.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        const std::vector<kit::CollectionViewCell*> cells = grid->visibleCells();
        return int(cells.size()) == delivered && std::ranges::all_of(cells, [](kit::CollectionViewCell* each) {
                   return static_cast<app::FavoritesPhotoCell*>(each)->imageView()->image().has_value();
               });
    }, 15000)) << "the previews did not arrive";
    QTest::qWait(int((kit::CollectionView::updateAnimationDuration + 100ms).count()));
    window.runLayoutPass();
    const QImage grid2x = kittest::render(&window, 2);
    EXPECT_TRUE(grid2x.save(
        QDir(testsupport::outputDir()).filePath(QStringLiteral("app-subscription-photos-%1.png").arg(profileName))));
    const QRectF tappedFrame = kit::frameIn(grid->cellForItem(tapped), &window);
    const QColor preview = grid2x.pixelColor((tappedFrame.center() * 2).toPoint());
    // The preview must be warm in tone: its red must exceed its blue by more than 8.
    EXPECT_GT(preview.red(), preview.blue() + 8) << "a sepia preview, not " << preview.name().toStdString();
    // 8 points to the right of the tapped cell must be background.
    const QPointF beside(tappedFrame.right() + 8, tappedFrame.center().y());
    EXPECT_TRUE(uitest::near(grid2x.pixelColor((beside * 2).toPoint()), kNearBlack));

    // The photo is recorded before the tap so the gallery's page can be compared against it.
    const core::Photo tappedPhoto = photosScreen->dataSource().itemIdentifier(tapped)->photo;
    touch.advance(1s);
    touch.tap(tappedFrame.center());
    ASSERT_TRUE(QTest::qWaitFor([&] { return qobject_cast<app::GalleryVC*>(flow->presentedViewController()); }, 5000));
    auto* gallery = qobject_cast<app::GalleryVC*>(flow->presentedViewController());
    const auto pageShown = [gallery] {
        const kit::CollectionView* pages = gallery->collectionView();
        // The page index is the rounded horizontal offset divided by the width; for example, an
        // offset of 750 with a width of 375 gives page 2. A width of 0 gives page -1, which
        // matches no item, so the wait keeps polling.
        const int page = pages->width() > 0 ? int(std::lround(pages->contentOffset().x() / pages->width())) : -1;
        const auto item = gallery->dataSource().itemIdentifier({0, page});
        return item ? item->photo.id : -1;
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return pageShown() == tappedPhoto.id; }, 5000))
        << "the gallery opens on the tapped photo, not " << pageShown();
    // The gallery holds every delivered photo in its single section.
    EXPECT_EQ(gallery->dataSource().snapshot().itemsInSection(0).size(), size_t(delivered)) << "all the new photos";
    touch.advance(1s);
    touch.tap(kittest::TouchDriver::inWindow(gallery->closeButton(), QRectF(gallery->closeButton()->rect()).center()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return flow->presentedViewController() == nullptr; }, 5000));
    QTest::qWait(50); // the gallery's container leaves on a later turn

    // Back to the list.
    QWidget* back = flow->navigationBar()->backButton();
    ASSERT_NE(back, nullptr);
    touch.advance(1s);
    touch.tap(kittest::TouchDriver::inWindow(back, QRectF(back->rect()).center()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return flow->topViewController() == list; }, 5000));

    // A full swipe deletes the subscription, in the list and on the backend.
    touch.advance(1s);
    const QRectF row = table->rectForRow({0, 0});
    // The row's centre on the table widget, worked out in the same way as the tap on the row.
    const qreal y = row.center().y() - table->contentOffset().y();
    // Drags from 10 points inside the right edge to 10 points inside the left edge, in 200 ms over
    // 8 steps. The finger is lifted only by the separate release after a 500 ms pause.
    touch.drag(kittest::TouchDriver::inWindow(table, QPointF(table->width() - 10, y)),
               kittest::TouchDriver::inWindow(table, QPointF(10, y)), 200ms, 8, false);
    touch.advance(500ms);
    touch.release(kittest::TouchDriver::inWindow(table, QPointF(10, y)));
    // The row must leave the list and the backend must hold no subscription. This is what lets the
    // next run's check for exactly one pass.
    ASSERT_TRUE(QTest::qWaitFor([&] { return table->numberOfRows(0) == 0; }, 10000));
    EXPECT_TRUE(cloudtest::storedSubscriptions().isEmpty());

    // The close button ends the flow; the map is back.
    QWidget* closeButton = static_cast<nav::NavigationController*>(mainFlow(scene)->presentedViewController())
                               ->navigationBar()->viewFor(list->closeButton());
    ASSERT_NE(closeButton, nullptr);
    QTest::mouseClick(closeButton, Qt::LeftButton, {}, closeButton->rect().center());
    ASSERT_TRUE(QTest::qWaitFor([&] { return mainFlow(scene)->presentedViewController() == nullptr; }, 5000));
}

// Each test runs once for "phone" and once for "tablet", and those names also appear in the
// screenshot file names.
INSTANTIATE_TEST_SUITE_P(Profiles, AppSubscriptionsTest, ::testing::Values("phone", "tablet"));

} // namespace
