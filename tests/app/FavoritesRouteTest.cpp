// The favourites route of the main flow: the screen in a navigation controller of its own,
// presented full screen with the dark bar, and closed by its own close button.
#include "ExploreMapFakes.h"
#include "StubModulesFabric.h"
#include "TestSupport.h"
#include "TouchDriver.h"

#include "app/Fabric/ModulesFabricLayer.h"
#include "app/Main/MainCoordinator.h"
#include "app/Scenes/Map/ExploreMapViewModelImpl.h"
#include "app/Scenes/Map/MapAnnotationService.h"
#include "app/Scenes/Favorites/FavoritesVC.h"
#include "app/Scenes/Favorites/FavoritesViewModelImpl.h"

#include "core/FavoritesProviderService.h"
#include "core/RealmDatabase.h"
#include "kit/DeviceProfile.h"
#include "kit/Window.h"
#include "navigation/Animations.h"
#include "navigation/BarButtonItem.h"
#include "navigation/NavigationBar.h"
#include "navigation/NavigationController.h"
#include "ui/Colors.h"

#include <QStandardPaths>

#include <gtest/gtest.h>

namespace {

// Map screens over fakes; favourites over a real provider on the test folder's store.
class Fabric final : public apptest::StubModulesFabric {
public:
    // Builds the map screen's view model from fakes. The one settings object goes both to the
    // annotation service and to the view model, so both read the same values.
    std::shared_ptr<app::ExploreMapViewModel> makeExploreMapViewModel(app::MainRouter router) override
    {
        auto settings = std::make_shared<apptest::FakeSettings>();
        return app::ExploreMapViewModelImpl::create(
            std::move(router), nullptr, std::make_shared<apptest::FakePhotosProvider>(),
            std::make_shared<app::MapAnnotationService>(settings, 1.0), std::make_shared<apptest::FakeLocationProvider>(),
            settings, std::make_shared<apptest::FakeSubscriptions>());
    }
    // Each favourites view model the coordinator asks for is built over a provider on a new
    // database, then recorded in `made` before it is handed back.
    std::shared_ptr<app::FavoritesViewModel> makeFavoritesViewModel(app::MainRouter router) override
    {
        auto viewModel = std::make_shared<app::FavoritesViewModelImpl>(
            std::move(router), core::FavoritesProviderService::create(std::make_shared<core::RealmDatabase>()));
        made.push_back(viewModel);
        return viewModel;
    }
    // Weak pointers let the test count creations and see when the last owner lets a view model go,
    // without keeping it alive itself.
    std::vector<std::weak_ptr<app::FavoritesViewModelImpl>> made;
};

TEST(FavoritesRouteTest, PresentsTheScreenFullScreenWithTheDarkBarAndItsCloseButtonDismissesIt)
{
    // Test mode moves QStandardPaths to test locations, so the favourites store that the fabric's
    // provider opens does not touch a user's data.
    QStandardPaths::setTestModeEnabled(true);
    qputenv("YESTERMAP_MAP_STYLE_URL", "builtin:basemap");
    // With animations off, presenting and dismissing finish without waiting for a transition.
    nav::setAnimationsEnabled(false);
    kit::DeviceProfile::setCurrent(kit::DeviceProfile::phone());
    auto fabric = std::make_shared<Fabric>();
    auto coordinator = std::make_shared<app::MainCoordinator>(fabric, nullptr);
    kit::Window window;
    // The coordinator's navigation controller becomes the window's root before `start`, so
    // whatever `start` pushes lands in a shown hierarchy.
    window.setRootViewController(coordinator->navigationController());
    coordinator->start();
    window.makeKeyAndVisible();

    // The route is triggered with animation off.
    coordinator->trigger(app::route::Favorites{}, false);
    // `qobject_cast` yields null unless the presented controller is a navigation controller, so
    // the next assertion checks that favourites comes wrapped in a navigation controller of its
    // own.
    auto* presented = qobject_cast<nav::NavigationController*>(coordinator->navigationController()->presentedViewController());
    ASSERT_NE(presented, nullptr);
    EXPECT_EQ(presented->modalPresentationStyle(), kit::ModalPresentationStyle::fullScreen);
    ASSERT_EQ(presented->viewControllers().size(), 1u);
    auto* screen = qobject_cast<app::FavoritesVC*>(presented->topViewController());
    ASSERT_NE(screen, nullptr);
    // Opening the route asks the fabric for exactly one favourites view model.
    ASSERT_EQ(fabric->made.size(), 1u);

    nav::NavigationBar* bar = presented->navigationBar();
    EXPECT_FALSE(presented->isNavigationBarHidden());
    EXPECT_EQ(bar->backgroundColor(), ui::Colors::nearBlack());
    EXPECT_TRUE(bar->prefersLargeTitles());
    EXPECT_EQ(bar->titleTextAttributes().foregroundColor, QColor(Qt::white));
    EXPECT_EQ(bar->tintColor(), QColor(0x00, 0x7A, 0xFF)) << "the tint stays the default";
    EXPECT_EQ(bar->title(), QStringLiteral("Favorites"));

    // Runs a layout pass so the bar has built its item views before `viewFor` looks up the close
    // button's view.
    window.runLayoutPass();
    QWidget* close = bar->viewFor(screen->closeButton());
    ASSERT_NE(close, nullptr);
    kittest::TouchDriver touch(&window);
    touch.tap(kittest::TouchDriver::inWindow(close, QRectF(close->rect()).center()));
    // Polls until nothing is presented on the coordinator's navigation controller, that is, until
    // the close button's tap has dismissed the screen.
    ASSERT_TRUE(testsupport::waitUntil(
        [&] { return coordinator->navigationController()->presentedViewController() == nullptr; }));
    // The weak pointer expires only once every owner of the view model has released it.
    ASSERT_TRUE(testsupport::waitUntil([&] { return fabric->made[0].expired(); }))
        << "the screen's view model ends with it";

    // `window` was declared after `coordinator`, so it is destroyed first; clearing the root
    // beforehand leaves it holding nothing of the coordinator's while it goes.
    window.setRootViewController(nullptr);
}

} // namespace
