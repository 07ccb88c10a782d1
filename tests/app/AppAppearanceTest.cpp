// The program in one process, offscreen, against the sample backend: what happens when a screen
// comes back on screen. Minimising and restoring the window changes nothing; the map screen asks
// the rating prompt to check each time it appears again, not while a popover is over it.
#include "AppUnderTest.h"
#include "SampleBackendProcess.h"
#include "TestSupport.h"
#include "TouchDriver.h"

#include "app/AppRating.h"
#include "app/SceneDelegate.h"
#include "app/Scenes/Favorites/FavoritesVC.h"
#include "app/Scenes/Map/ExploreMapVC.h"
#include "app/Scenes/Subscriptions/SubscriptionsVC.h"

#include "kit/Button.h"
#include "kit/DeviceProfile.h"
#include "kit/ViewSupport.h"
#include "kit/Window.h"
#include "map/MapView.h"
#include "navigation/NavigationBar.h"
#include "navigation/NavigationController.h"
#include "rating/RatingPrompt.h"

#include <QTest>

#include <gtest/gtest.h>

using namespace std::chrono_literals;
using kittest::TouchDriver;

namespace {

QPointF centreInWindow(const QWidget* widget) { return TouchDriver::inWindow(widget, QRectF(widget->rect()).center()); }

// What is presented over the main flow, else null.
kit::ViewController* overTheMap(const app::SceneDelegate& scene)
{
    nav::NavigationController* flow = apptest::mainFlow(scene);
    return flow ? flow->presentedViewController() : nullptr;
}

// The favourites screen at the top of `presented`, a navigation controller.
app::FavoritesVC* favoritesIn(kit::ViewController* presented)
{
    auto* navigation = qobject_cast<nav::NavigationController*>(presented);
    return navigation ? qobject_cast<app::FavoritesVC*>(navigation->topViewController()) : nullptr;
}

// Taps the close button in the bar of the navigation controller presented over the map.
void tapClose(TouchDriver& touch, const app::SceneDelegate& scene, nav::BarButtonItem* close)
{
    auto* presented = qobject_cast<nav::NavigationController*>(overTheMap(scene));
    ASSERT_NE(presented, nullptr);
    QWidget* button = presented->navigationBar()->viewFor(close);
    ASSERT_NE(button, nullptr);
    touch.advance(1s);
    touch.tap(centreInWindow(button));
    ASSERT_TRUE(QTest::qWaitFor([&] { return overTheMap(scene) == nullptr; }, 3000));
}

void minimiseAndRestore(kit::Window& window)
{
    window.showMinimized();
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.isMinimized(); }, 1000));
    window.showNormal();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window.isMinimized(); }, 1000));
}

// One backend for the process: the services are configured once per process, with its addresses.
class AppAppearanceTest : public ::testing::Test {
public:
    static void SetUpTestSuite() { apptest::AppUnderTest::start(); }
    static void TearDownTestSuite() { apptest::AppUnderTest::stop(); }

protected:
    void TearDown() override { kit::DeviceProfile::setCurrent(kit::DeviceProfile::phone()); }
};

TEST_F(AppAppearanceTest, MinimiseAndRestoreLeaveTheMapAndTheOpenScreenAsTheyWere)
{
    struct Case {
        const char* name;
        bool favoritesOpen;
    };
    const Case cases[] = {{"the map alone", false}, {"the favourites over the map", true}};
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        kit::DeviceProfile::setCurrent(kit::DeviceProfile::phone());
        kit::Window window;
        app::SceneDelegate scene;
        app::ExploreMapVC* map = apptest::launchToMap(scene, window);
        ASSERT_NE(map, nullptr);
        TouchDriver touch(&window);
        map::CameraOptions zoomed;
        zoomed.zoom = 13.5;
        map->map()->setCamera(zoomed);
        if (row.favoritesOpen) {
            touch.advance(1s);
            touch.tap(centreInWindow(map->favoritesButton()));
            ASSERT_TRUE(QTest::qWaitFor([&] { return overTheMap(scene) != nullptr; }, 3000));
        }
        nav::NavigationController* flow = apptest::mainFlow(scene);
        const QPointer<kit::ViewController> open = overTheMap(scene);

        minimiseAndRestore(window);
        testsupport::spin(2s);

        EXPECT_EQ(apptest::mainFlow(scene), flow);
        EXPECT_EQ(overTheMap(scene), open.data()) << "the screen that was open is still the top one";
        if (open) {
            EXPECT_EQ(open->presentedViewController(), nullptr) << "nothing came over it";
        }
        EXPECT_EQ(window.findChildren<map::MapView*>().size(), 1) << "one main flow, one map";
        EXPECT_DOUBLE_EQ(map->map()->cameraState().zoom, 13.5);
        if (row.favoritesOpen) {
            app::FavoritesVC* favorites = favoritesIn(open);
            ASSERT_NE(favorites, nullptr);
            tapClose(touch, scene, favorites->closeButton());
            EXPECT_EQ(apptest::mapScreen(scene), map);
            EXPECT_DOUBLE_EQ(map->map()->cameraState().zoom, 13.5);
        }
    }
}

TEST_F(AppAppearanceTest, TheRatingPromptIsCheckedEachTimeTheMapComesBackOnScreen)
{
    kit::DeviceProfile::setCurrent(kit::DeviceProfile::tablet());
    kit::Window window;
    app::SceneDelegate scene;
    app::ExploreMapVC* map = apptest::launchToMap(scene, window);
    ASSERT_NE(map, nullptr);
    const std::shared_ptr<rating::RatingPrompt> prompt = app::AppRating::prompt();
    ASSERT_NE(prompt, nullptr);
    ASSERT_FALSE(prompt->conditionsMet()) << "a first launch with no photos looked at";
    testsupport::spin(200ms); // the map's first appearance, with its check, ends on a later turn
    TouchDriver touch(&window);

    // Enough photos looked at, as fifteen gallery pages would count.
    prompt->significantUseOccurred(15);
    ASSERT_TRUE(prompt->conditionsMet());

    // Neither a restored window nor a popover closed over the map brings the map back on screen.
    minimiseAndRestore(window);
    testsupport::spin(200ms);
    EXPECT_EQ(prompt->promptController(), nullptr) << "after a restore";
    touch.advance(1s);
    touch.tap(centreInWindow(map->subscribeListButton()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return overTheMap(scene) != nullptr; }, 3000));
    const QRectF popover = kit::frameIn(overTheMap(scene)->view(), &window);
    ASSERT_LT(popover.width(), window.width()) << "a popover on a tablet";
    testsupport::spin(400ms);
    const QPointF outside(popover.right() + (window.width() - popover.right()) / 2, window.height() / 2.0);
    touch.advance(1s);
    touch.tap(outside);
    ASSERT_TRUE(QTest::qWaitFor([&] { return overTheMap(scene) == nullptr; }, 3000)) << "a tap outside closes it";
    testsupport::spin(200ms);
    EXPECT_EQ(prompt->promptController(), nullptr) << "after the popover";

    // The favourites cover the map; once they close, the map is back and the prompt shows.
    touch.advance(1s);
    touch.tap(centreInWindow(map->favoritesButton()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return overTheMap(scene) != nullptr; }, 3000));
    app::FavoritesVC* favorites = favoritesIn(overTheMap(scene));
    ASSERT_NE(favorites, nullptr);
    EXPECT_EQ(prompt->promptController(), nullptr) << "not over the favourites";
    auto* favoritesFlow = static_cast<nav::NavigationController*>(overTheMap(scene));
    QWidget* close = favoritesFlow->navigationBar()->viewFor(favorites->closeButton());
    ASSERT_NE(close, nullptr);
    touch.advance(1s);
    touch.tap(centreInWindow(close));
    ASSERT_TRUE(QTest::qWaitFor([&] { return prompt->promptController() != nullptr; }, 3000));
    EXPECT_EQ(overTheMap(scene), prompt->promptController()) << "over the map";

    // "Later": the prompt goes, and the map's next appearance finds nothing to ask.
    testsupport::spin(100ms);
    QWidget* later = window.findChild<QWidget*>(QStringLiteral("ratingPrompt.later"));
    ASSERT_NE(later, nullptr);
    touch.advance(1s);
    touch.tap(centreInWindow(later));
    ASSERT_TRUE(QTest::qWaitFor([&] { return overTheMap(scene) == nullptr; }, 3000));
    testsupport::spin(200ms);
    EXPECT_EQ(prompt->promptController(), nullptr);
    EXPECT_EQ(overTheMap(scene), nullptr);
}

} // namespace
