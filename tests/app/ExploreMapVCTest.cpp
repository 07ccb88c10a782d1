/*
 * Tests the map screen and the main coordinator with the view models and services replaced by
 * fakes. The screen tests build an ExploreMapVC in a key window under a chosen device profile and
 * drive it by clicks, camera moves and a touch drag. They advance a test scheduler so that
 * debounced, throttled or queued work runs, then read what the fake view model recorded or what
 * the screen shows. The coordinator tests build MainCoordinator over a fake module fabric and push
 * processor, trigger routes or push notification events, and wait for the presented controllers.
 * Each case builds its own screen or flow and takes it down before the next.
 */
#include "ExploreMapFakes.h"
#include "GalleryScreenFakes.h"
#include "StubModulesFabric.h"
#include "TestSupport.h"
#include "TouchDriver.h"
#include "UiTestSupport.h"

#include "app/Fabric/ModulesFabricLayer.h"
#include "app/Launch/LaunchScreenViewModel.h"
#include "app/Main/MainCoordinator.h"
#include "app/Scenes/Gallery/GalleryVC.h"
#include "app/Scenes/Map/ExploreMapVC.h"
#include "app/Scenes/Subscriptions/SubscriptionsVC.h"
#include "app/Scenes/Subscriptions/SubscriptionsViewModelImpl.h"
#include "app/StartupOptions.h"

#include "core/Push/PushProcessorLayer.h"
#include "kit/BlurView.h"
#include "kit/Button.h"
#include "kit/DeviceProfile.h"
#include "kit/Label.h"
#include "kit/Window.h"
#include "map/MapView.h"
#include "navigation/Animations.h"
#include "navigation/NavigationController.h"
#include "reactive/TestScheduler.h"
#include "ui/Components/AlertView.h"
#include "ui/Components/DrawView.h"
#include "ui/Components/Slider.h"

#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

using namespace std::chrono_literals;
using kittest::TouchDriver;

namespace {

// Records what the screen asks; the streams are the test's to feed.
class FakeViewModel final : public app::ExploreMapViewModel {
public:
    // One recorded call; area requests carry no years, so those are kept as 0.
    struct Request {
        int fromYear = 0;
        int toYear = 0;
        map::CoordinateBounds bounds;
        double zoom = 0;
    };

    void visibleAreaChanged(const map::CoordinateBounds& bounds, double zoom) override
    {
        areaRequests.push_back({0, 0, bounds, zoom});
    }
    void yearsChanged(int fromYear, int toYear, const map::CoordinateBounds& bounds, double zoom) override
    {
        yearRequests.push_back({fromYear, toYear, bounds, zoom});
    }
    void subscribeToArea(int fromYear, int toYear, const map::CoordinateBounds& bounds, double zoom) override
    {
        subscriptions.push_back({fromYear, toYear, bounds, zoom});
    }
    void moveToCurrentLocation() override { ++locationAsked; }

    std::shared_ptr<core::SettingsProviderLayer> settingsLayer() const override { return m_settings; }
    const map::MapInitOptions& mapOptions() const override { return m_options; }
    std::shared_ptr<map::LocationProvider> mapLocationProvider() const override { return {}; }
    const app::MainRouter& router() const override { return m_router; }
    rx::PublishSubject<QString> error() const override { return m_error; }
    rx::PublishSubject<QString> message() const override { return m_message; }
    rx::BehaviorSubject<std::optional<location::Location>> currentLocation() const override { return m_location; }
    rx::PublishSubject<map::LatLng> placeLocation() const override { return m_placeLocation; }
    rx::PublishSubject<map::CoordinateBounds> placeBounds() const override { return m_placeBounds; }
    std::shared_ptr<map::PointAnnotationManager> photosAnnotationManager() const override { return m_photos; }
    void setPhotosAnnotationManager(std::shared_ptr<map::PointAnnotationManager> manager) override
    {
        m_photos = std::move(manager);
    }
    std::shared_ptr<map::PointAnnotationManager> clustersAnnotationManager() const override { return m_clusters; }
    void setClustersAnnotationManager(std::shared_ptr<map::PointAnnotationManager> manager) override
    {
        m_clusters = std::move(manager);
    }
    void didAutocomplete(places::AutocompleteResultsController*, const places::Place&) override {}
    void didFailAutocomplete(places::AutocompleteResultsController*, const base::Error&) override {}

    std::vector<Request> areaRequests;
    std::vector<Request> yearRequests;
    std::vector<Request> subscriptions;
    int locationAsked = 0;
    // Declared before m_router, which is built from it; members start in declaration order, so
    // moving this below would build the router from a member not yet made.
    std::shared_ptr<apptest::FakeRouter> routes = std::make_shared<apptest::FakeRouter>();

private:
    // Gives the screen the 1826 to 2000 span that the year tests expect.
    std::shared_ptr<core::SettingsProviderLayer> m_settings = std::make_shared<apptest::FakeSettings>();
    map::MapInitOptions m_options;
    app::MainRouter m_router{routes};
    rx::PublishSubject<QString> m_error;
    rx::PublishSubject<QString> m_message;
    rx::BehaviorSubject<std::optional<location::Location>> m_location{std::nullopt};
    rx::PublishSubject<map::LatLng> m_placeLocation;
    rx::PublishSubject<map::CoordinateBounds> m_placeBounds;
    std::shared_ptr<map::PointAnnotationManager> m_photos;
    std::shared_ptr<map::PointAnnotationManager> m_clusters;
};

// One screen in a key window of the given profile, laid out.
struct Screen {
    // Drives every timed step of the screen, so tests move time by hand with advanceBy or run.
    std::shared_ptr<rx::TestScheduler> scheduler = std::make_shared<rx::TestScheduler>();
    std::shared_ptr<FakeViewModel> viewModel = std::make_shared<FakeViewModel>();
    std::unique_ptr<kit::Window> window;
    std::unique_ptr<app::ExploreMapVC> screen;

    explicit Screen(const kit::DeviceProfile& profile)
    {
        // The profile is swapped in only while the window and screen are built, then the previous
        // one is restored so later cases start from it.
        const kit::DeviceProfile previous = kit::DeviceProfile::current();
        kit::DeviceProfile::setCurrent(profile);
        window = std::make_unique<kit::Window>();
        screen = std::make_unique<app::ExploreMapVC>(viewModel, app::ExploreMapVC::Environment{scheduler, {}, {}});
        kit::DeviceProfile::setCurrent(previous);
        window->setRootViewController(screen.get());
        window->makeKeyAndVisible();
        window->runLayoutPass();
        // The window is laid out first and then the screen's own view, so the frames the tests
        // read are settled.
        static_cast<kit::View*>(screen->view())->runLayoutPass();
    }
    ~Screen()
    {
        // Detaches the screen from the window before destroying it, so the window is never left
        // with a deleted root.
        window->setRootViewController(nullptr);
        screen.reset();
    }

    // Maps the widget's origin into the screen view's coordinates and keeps its size; for example,
    // a child at (10, 20) inside a panel at (16, 100) gives (26, 120).
    QRect frameInView(QWidget* widget) const { return QRect(widget->mapTo(screen->view(), QPoint()), widget->size()); }
};

// Takes the stock phone or tablet profile and changes only its width; the height stays the stock
// one.
kit::DeviceProfile profile(kit::Idiom idiom, int width)
{
    kit::DeviceProfile result = idiom == kit::Idiom::phone ? kit::DeviceProfile::phone() : kit::DeviceProfile::tablet();
    result.windowSize.setWidth(width);
    return result;
}

// A left click at the widget's centre, delivered straight to that widget.
void click(QWidget* widget) { QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center()); }

// Sets only the zoom field of the camera options.
void setZoom(map::MapView* map, double zoom)
{
    map::CameraOptions camera;
    camera.zoom = zoom;
    map->setCamera(camera);
}

// On a phone 390 wide, the slider is 226 wide and its right edge is 16 in from the window's, so it
// spans x 148 to 373.
TEST(ExploreMapVCTest, LayoutOnPhoneAndTabletWidths)
{
    struct Case {
        const char* name;
        kit::Idiom idiom;
        int width;
        int sliderWidth;
        int listButtonX;
        bool zoomButtons;
    } cases[] = {
        {"phone 390", kit::Idiom::phone, 390, 226, 16, false},
        {"tablet 1024", kit::Idiom::tablet, 1024, 400, 476, true},
    };
    for (const Case& c : cases) {
        Screen s(profile(c.idiom, c.width));
        ASSERT_EQ(s.screen->view()->width(), c.width) << c.name;
        const QRect slider = s.frameInView(s.screen->sliderView());
        EXPECT_EQ(slider.width(), c.sliderWidth) << c.name;
        EXPECT_EQ(slider.height(), 60) << c.name;
        // right() is the last pixel column, so right() + 1 is the edge, which must sit 16 px in
        // from the width.
        EXPECT_EQ(slider.right() + 1, c.width - 16) << c.name;
        EXPECT_EQ(s.frameInView(s.screen->subscribeListView()).x(), c.listButtonX) << c.name;
        EXPECT_EQ(s.frameInView(s.screen->subscribeListView()).size(), QSize(36, 36)) << c.name;
        EXPECT_EQ(s.screen->searchView()->cornerRadius(), 8) << c.name;
        const QRect subscribe = s.frameInView(s.screen->subscribeView());
        // An 8 px gap between the bottom of the subscribe button and the top of the favorites
        // button.
        EXPECT_EQ(subscribe.bottom() + 1, s.frameInView(s.screen->favoritesView()).top() - 8) << c.name;
        EXPECT_EQ(s.screen->zoomInView()->isVisible(), c.zoomButtons) << c.name;
        EXPECT_EQ(s.screen->zoomOutView()->isVisible(), c.zoomButtons) << c.name;
        if (c.zoomButtons) {
            // On tablets, zoom-in sits 8 px above subscribe and zoom-out 8 px above zoom-in.
            EXPECT_EQ(s.frameInView(s.screen->zoomInView()).bottom() + 1, subscribe.top() - 8) << c.name;
            EXPECT_EQ(s.frameInView(s.screen->zoomOutView()).bottom() + 1,
                      s.frameInView(s.screen->zoomInView()).top() - 8)
                << c.name;
        }
        const map::OrnamentOptions ornaments = s.screen->map()->ornamentOptions();
        EXPECT_EQ(ornaments.logo.margins, QPointF(-1000, 0)) << c.name;
        EXPECT_FALSE(ornaments.compass.visible) << c.name;
        EXPECT_FALSE(s.screen->map()->isRotationEnabled()) << c.name;
        // Building the screen must hand both annotation managers to the view model through its
        // setters.
        EXPECT_TRUE(s.viewModel->photosAnnotationManager() && s.viewModel->clustersAnnotationManager()) << c.name;
    }
}

// The window the program opens for each idiom and size fits the screen's available area, and the
// map screen in it has every button and the slider inside the window.
TEST(ExploreMapVCTest, TheScreenFitsAWindowSizedToTheAvailableArea)
{
    struct Case {
        const char* name;
        QStringList arguments;
        QSize available;
    } cases[] = {
        {"tablet on 1280 x 1024", {"yestermap", "--tablet"}, QSize(1280, 1024)},
        {"tablet under a panel", {"yestermap", "--tablet"}, QSize(1366, 728)},
        {"phone on 1024 x 768", {"yestermap", "--phone"}, QSize(1024, 768)},
        {"size larger than the screen", {"yestermap", "--size=1600x1200"}, QSize(1280, 1024)},
    };
    for (const Case& c : cases) {
        // The profile comes from StartupOptions::read, given the case's arguments and available
        // area, including a requested size larger than that area.
        Screen s(app::StartupOptions::read(c.arguments, {}, c.available).profile);
        // The window opens at the area's corner; it and what it shows must lie inside the area.
        const QRect area(QPoint(), c.available);
        EXPECT_TRUE(area.contains(s.window->rect())) << c.name;
        std::vector<QWidget*> controls = {s.screen->searchView(), s.screen->sliderView(), s.screen->switchToLocationView(),
                                          s.screen->favoritesView(), s.screen->subscribeListView(),
                                          s.screen->subscribeView()};
        // The zoom buttons join the list only on tablets, the only idiom on which the layout test
        // expects them visible.
        if (s.window->idiom() == kit::Idiom::tablet)
            controls.insert(controls.end(), {s.screen->zoomInView(), s.screen->zoomOutView()});
        for (QWidget* control : controls) {
            const QRect frame = s.frameInView(control);
            EXPECT_TRUE(area.contains(frame)) << c.name << ": a " << control->metaObject()->className() << " at y "
                                              << frame.y() << " below the area's " << area.height();
        }
    }
}

TEST(ExploreMapVCTest, ZoomButtonsChangeTheZoomByOneAndKeepTheCentre)
{
    Screen s(profile(kit::Idiom::tablet, 1024));
    struct Case {
        const char* name;
        kit::Button* button;
        double expected;
    } cases[] = {{"zoom in", s.screen->zoomInButton(), 11.4}, {"zoom out", s.screen->zoomOutButton(), 9.4}};
    for (const Case& c : cases) {
        // Reset before each click, so the second case does not start from the first case's result.
        setZoom(s.screen->map(), 10.4);
        const map::LatLng centre = s.screen->map()->cameraState().center;
        click(c.button);
        EXPECT_NEAR(s.screen->map()->cameraState().zoom, c.expected, 1e-9) << c.name;
        EXPECT_NEAR(s.screen->map()->cameraState().center.latitude, centre.latitude, 1e-9) << c.name;
        EXPECT_NEAR(s.screen->map()->cameraState().center.longitude, centre.longitude, 1e-9) << c.name;
    }
}

TEST(ExploreMapVCTest, CameraChangesAreDebouncedAndAskWithTheZoomPlusOneAndAHalf)
{
    Screen s(profile(kit::Idiom::phone, 390));
    // Lets the requests made on start go out, then clears them so only the moves below are
    // counted.
    s.scheduler->advanceBy(1s);
    s.viewModel->areaRequests.clear();
    // Ten zoom steps from 12.0 to 12.9, 50 ms apart; each gap is shorter than the quiet period
    // checked below, so none of them fires.
    for (int step = 0; step < 10; ++step) {
        setZoom(s.screen->map(), 12.0 + step * 0.1);
        s.scheduler->advanceBy(50ms);
    }
    setZoom(s.screen->map(), 12.3);
    // 99 ms after the last move nothing has gone out; the next 1 ms completes 100 ms of quiet, and
    // a single request fires.
    s.scheduler->advanceBy(99ms);
    EXPECT_TRUE(s.viewModel->areaRequests.empty()) << "nothing while the camera moves";
    s.scheduler->advanceBy(1ms);
    ASSERT_EQ(s.viewModel->areaRequests.size(), 1u);
    // The last zoom, 12.3, plus 1.5 gives 13.8.
    EXPECT_NEAR(s.viewModel->areaRequests[0].zoom, 13.8, 1e-9);
    // The bounds are those of the map's whole rectangle.
    EXPECT_EQ(s.viewModel->areaRequests[0].bounds,
              s.screen->map()->coordinateBounds(QRectF(s.screen->map()->rect())));
}

TEST(ExploreMapVCTest, FirstYearsGoOutAtOnceWithTheZoomPlusOneAndAHalf)
{
    Screen s(profile(kit::Idiom::phone, 390));
    // Checked without advancing the scheduler: the first years request goes out during
    // construction, not after a delay.
    ASSERT_EQ(s.viewModel->yearRequests.size(), 1u);
    EXPECT_EQ(s.viewModel->yearRequests[0].fromYear, 1826);
    EXPECT_EQ(s.viewModel->yearRequests[0].toYear, 2000);
    // Whatever the starting zoom, the request carries it plus 1.5.
    EXPECT_NEAR(s.viewModel->yearRequests[0].zoom, s.screen->map()->cameraState().zoom + 1.5, 1e-9);
}

TEST(ExploreMapVCTest, SliderDragIsThrottledToOneRequestPerHalfSecondEndingWithTheLastRange)
{
    Screen s(profile(kit::Idiom::phone, 390));
    s.scheduler->advanceBy(1s);
    s.viewModel->yearRequests.clear();
    ui::DrawView* draw = s.screen->sliderView()->drawView();
    TouchDriver touch(s.window.get());
    // Presses on the slider's spot for 1826, the low end of the range, so the drag moves the lower
    // bound.
    QPointF point = TouchDriver::inWindow(draw, draw->position(1826));
    touch.press(point);
    // Two seconds of drag, a step every 100 ms.
    for (int step = 0; step < 20; ++step) {
        // Twenty 5 px steps move the finger 100 px to the right over 2 s of scheduler time.
        point.rx() += 5;
        touch.move(point);
        s.scheduler->advanceBy(100ms);
    }
    touch.release(point);
    // One more second lets the trailing request for the final range go out.
    s.scheduler->advanceBy(1s);
    const auto& requests = s.viewModel->yearRequests;
    // Two seconds at one request per 500 ms allows four, with slack for a leading and a trailing
    // one, hence 4 to 6.
    ASSERT_GE(requests.size(), 4u);
    EXPECT_LE(requests.size(), 6u) << "about one per 500 ms over two seconds";
    // Lower bounds must rise strictly: no request may carry an older range than the one before it.
    for (std::size_t i = 1; i < requests.size(); ++i)
        EXPECT_GT(requests[i].fromYear, requests[i - 1].fromYear) << "request " << i << " repeats an older range";
    qint64 last = 0;
    // Subscribes only to read the slider's current range, then disposes of the subscription at
    // once.
    s.screen->sliderView()->range().subscribe([&last](const ui::ClosedRange& range) { last = range.lowerBound; }).dispose();
    EXPECT_EQ(requests.back().fromYear, last) << "the range at which the drag stopped";
}

TEST(ExploreMapVCTest, SubscribeClickAsksWithTheYearsAndTheSuccessBecomesAToastInTheScreen)
{
    Screen s(profile(kit::Idiom::phone, 390));
    // Zoom 10 gives the subscription a zoom of 11.5, the same plus 1.5 as the area requests.
    setZoom(s.screen->map(), 10);
    click(s.screen->subscribeButton());
    ASSERT_EQ(s.viewModel->subscriptions.size(), 1u);
    EXPECT_EQ(s.viewModel->subscriptions[0].fromYear, 1826);
    EXPECT_EQ(s.viewModel->subscriptions[0].toYear, 2000);
    EXPECT_NEAR(s.viewModel->subscriptions[0].zoom, 11.5, 1e-9);

    const QString text = QStringLiteral("You have successfully subscribed to updates on this location");
    s.viewModel->message().onNext(text);
    // Messages pass through the scheduler, so nothing shows until it runs.
    EXPECT_TRUE(uitest::banners(s.screen->view()).isEmpty()) << "toasts wait for the main queue";
    s.scheduler->run();
    const auto shown = uitest::banners(s.screen->view());
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0]->label()->text(), text);

    s.viewModel->error().onNext(QStringLiteral("Failed"));
    s.scheduler->run();
    // The failure's banner is counted under the key window rather than under the screen's view.
    EXPECT_EQ(uitest::banners(s.window.get()).size(), 1) << "failures go to the key window";
}

TEST(ExploreMapVCTest, LocationSetsZoomFifteenNorthUpAndButtonsTrigger)
{
    Screen s(profile(kit::Idiom::phone, 390));
    s.viewModel->currentLocation().onNext(location::Location{59.94, 30.31});
    // Once the pushed location has run through the scheduler, the camera must centre on it at zoom
    // 15 with bearing 0.
    s.scheduler->run();
    EXPECT_NEAR(s.screen->map()->cameraState().zoom, 15, 1e-9);
    EXPECT_NEAR(s.screen->map()->cameraState().center.latitude, 59.94, 1e-6);
    EXPECT_EQ(s.screen->map()->cameraState().bearing, 0);

    click(s.screen->switchToLocationButton());
    EXPECT_EQ(s.viewModel->locationAsked, 1);
    click(s.screen->favoritesButton());
    click(s.screen->subscribeListButton());
    // Favorites first, then subscriptions, in click order; the location button goes to the view
    // model, not to the router.
    ASSERT_EQ(s.viewModel->routes->triggered.size(), 2u);
    EXPECT_TRUE(std::holds_alternative<app::route::Favorites>(s.viewModel->routes->triggered[0].first));
    const auto* subscriptions = std::get_if<app::route::Subscriptions>(&s.viewModel->routes->triggered[1].first);
    ASSERT_NE(subscriptions, nullptr);
    // The subscriptions route carries the list button as its source.
    EXPECT_EQ(subscriptions->source.data(), s.screen->subscribeListButton());
}

// Hands out fake map view models, keeping the router each was made with.
class FakeModulesFabric final : public apptest::StubModulesFabric {
public:
    // Each call's router is kept, so the test can check whether it still leads to a live
    // coordinator.
    std::shared_ptr<app::ExploreMapViewModel> makeExploreMapViewModel(app::MainRouter router) override
    {
        routers.push_back(router);
        return std::make_shared<FakeViewModel>();
    }
    std::shared_ptr<app::GalleryViewModel> makeGalleryViewModel(app::MainRouter router, const core::Photo& photo,
                                                                const QList<core::Photo>& list,
                                                                bool shouldSortByShown) override
    {
        galleries.push_back({std::move(router), photo, list, shouldSortByShown});
        // The gallery shown is built on the passed photo alone, whatever the list holds.
        return std::make_shared<apptest::FakeGalleryViewModel>(apptest::gallerySnapshot({photo}));
    }
    std::shared_ptr<app::SubscriptionsViewModel> makeSubscriptionsViewModel(app::MainRouter router) override
    {
        // The subscriptions view model is the real one, built over FakeSubscriptions, whose list
        // requests are dropped.
        return app::SubscriptionsViewModelImpl::create(std::move(router), std::make_shared<apptest::FakeSubscriptions>());
    }
    struct Gallery {
        app::MainRouter router;
        core::Photo photo;
        QList<core::Photo> list;
        bool shouldSortByShown = false;
    };
    std::vector<app::MainRouter> routers;
    std::vector<Gallery> galleries;
};

// The latest event, replayed to each new subscriber, as the push processor keeps it.
class FakePushProcessor final : public core::PushProcessorLayer {
public:
    rx::Observable<Event> event() const override { return events.asObservable(); }
    void process(const QVariantMap&) override {}

    // Starts with no event, so a coordinator that subscribes before any push first sees the empty
    // event.
    rx::BehaviorSubject<Event> events{std::nullopt};
};

core::PushProcessorLayer::Event newPhotos(std::any data)
{
    // Wraps any payload as a new-photos notification; the tests give it photo lists, a string and
    // an empty any.
    return core::NotificationEvent<std::any>{core::NotificationType::newPhotos, std::move(data)};
}

// The main flow's navigation controller as the root of a shown window.
struct MainFlow {
    std::shared_ptr<FakeModulesFabric> fabric = std::make_shared<FakeModulesFabric>();
    std::shared_ptr<FakePushProcessor> push;
    std::unique_ptr<kit::Window> window = uitest::makeKeyWindow();
    std::shared_ptr<app::MainCoordinator> coordinator;

    explicit MainFlow(std::shared_ptr<FakePushProcessor> processor = std::make_shared<FakePushProcessor>())
        : push(std::move(processor))
    {
        // Turned off before the coordinator exists, so no transition it starts is animated.
        nav::setAnimationsEnabled(false);
        coordinator = std::make_shared<app::MainCoordinator>(fabric, push);
        // The coordinator's root is attached to the window before start() builds the first screen.
        window->setRootViewController(coordinator->rootViewController());
        coordinator->start();
    }
    ~MainFlow()
    {
        // Detaches before dropping the coordinator, as Screen's destructor does.
        window->setRootViewController(nullptr);
        coordinator.reset();
    }
    // Whatever the main navigation controller presents, or null.
    kit::ViewController* presented() const { return coordinator->navigationController()->presentedViewController(); }
};

TEST(MainCoordinatorTest, MainIsTheMapScreenAndRoutesWithoutScreensChangeNothing)
{
    nav::setAnimationsEnabled(false);
    auto fabric = std::make_shared<FakeModulesFabric>();
    // No push processor here: the coordinator runs with null.
    auto coordinator = std::make_shared<app::MainCoordinator>(fabric, nullptr);
    coordinator->start();
    nav::NavigationController* navigation = coordinator->navigationController();
    EXPECT_TRUE(navigation->isNavigationBarHidden());
    ASSERT_EQ(navigation->viewControllers().size(), 1u);
    auto* screen = qobject_cast<app::ExploreMapVC*>(navigation->topViewController());
    ASSERT_NE(screen, nullptr);
    ASSERT_EQ(fabric->routers.size(), 1u);
    EXPECT_TRUE(fabric->routers[0].isAlive()) << "the screen's router leads to its coordinator";

    // List and Dismiss, with nothing presented, must leave the map on top and present nothing.
    const app::MainRoute unserved[] = {app::route::List{}, app::route::Dismiss{}};
    for (const app::MainRoute& route : unserved) {
        coordinator->trigger(route, false);
        EXPECT_EQ(navigation->topViewController(), screen) << "route " << route.index();
        EXPECT_EQ(navigation->presentedViewController(), nullptr) << "route " << route.index();
    }

    // Each subscriptions route presents a new subscriptions flow over the map.
    kit::Window window;
    // Presentations need the navigation controller in a shown window; each subscriptions route
    // waits for its flow, and then a Dismiss waits for that flow to go.
    window.setRootViewController(navigation);
    window.makeKeyAndVisible();
    std::vector<QPointer<kit::ViewController>> flows;
    for (int i = 0; i < 2; ++i) {
        coordinator->trigger(app::route::Subscriptions{screen->subscribeListButton()}, false);
        testsupport::waitUntil([&] { return navigation->presentedViewController() != nullptr; });
        auto* flow = qobject_cast<nav::NavigationController*>(navigation->presentedViewController());
        ASSERT_NE(flow, nullptr) << "subscriptions route " << i;
        EXPECT_NE(qobject_cast<app::SubscriptionsVC*>(flow->topViewController()), nullptr);
        flows.push_back(flow);
        coordinator->trigger(app::route::Dismiss{}, false);
        testsupport::waitUntil([&] { return navigation->presentedViewController() == nullptr; });
    }
    // QPointer turns null once the first flow is deleted, so null shows that the second route
    // replaced it.
    EXPECT_TRUE(flows[0].isNull()) << "the second flow replaced the first";
    EXPECT_FALSE(flows[1].isNull()) << "the last flow stays with the coordinator";
    window.setRootViewController(nullptr);

    // A weak pointer checks that nothing else, the screen included, keeps the coordinator alive
    // once the test drops it.
    std::weak_ptr<app::MainCoordinator> weak = coordinator;
    coordinator.reset();
    EXPECT_TRUE(weak.expired()) << "the screen does not keep its coordinator";
    // The router the fabric got is tied to the coordinator and reports dead once the coordinator
    // is gone.
    EXPECT_FALSE(fabric->routers[0].isAlive());
}

TEST(MainCoordinatorTest, ANotificationTappedBeforeTheMainFlowOpensTheGalleryOnceOnItsFirstPhoto)
{
    const QList<core::Photo> photos = apptest::galleryPhotos(3, 7);
    auto push = std::make_shared<FakePushProcessor>();
    // Pushed before the flow exists, so the coordinator sees the event only through the subject's
    // replay.
    push->events.onNext(newPhotos(photos));
    MainFlow flow(push);
    // Checked right after construction: opening the gallery is deferred until after the subscribe
    // call returns.
    EXPECT_TRUE(flow.fabric->galleries.empty()) << "never inside the subscriber's turn";
    ASSERT_TRUE(testsupport::waitUntil([&] { return qobject_cast<app::GalleryVC*>(flow.presented()) != nullptr; }))
        << "replayed to the new coordinator";
    ASSERT_EQ(flow.fabric->galleries.size(), 1u);
    const FakeModulesFabric::Gallery& opened = flow.fabric->galleries[0];
    // The gallery opens on id 7 with the full list and with shouldSortByShown set.
    EXPECT_EQ(opened.photo.id, 7);
    EXPECT_EQ(opened.list, photos);
    EXPECT_TRUE(opened.shouldSortByShown);
    EXPECT_TRUE(opened.router.isAlive());
    // After 100 ms more of event processing the count must still be one: the replayed event is not
    // acted on twice.
    testsupport::spin(std::chrono::milliseconds(100));
    EXPECT_EQ(flow.fabric->galleries.size(), 1u) << "the same event opens one gallery";

    // A later notification opens one more gallery, above the first.
    auto* first = flow.presented();
    // A new event on the same subject opens a second gallery, presented by the first.
    flow.push->events.onNext(newPhotos(apptest::galleryPhotos(1, 20)));
    ASSERT_TRUE(testsupport::waitUntil([&] { return flow.fabric->galleries.size() == 2; }));
    EXPECT_EQ(flow.fabric->galleries[1].photo.id, 20);
    EXPECT_NE(qobject_cast<app::GalleryVC*>(first->presentedViewController()), nullptr);
}

TEST(MainCoordinatorTest, EventsWithoutPhotosOpenNothing)
{
    struct Case {
        const char* name;
        core::PushProcessorLayer::Event event;
    };
    // Four cases: no event at all, an empty list, a payload that is not a photo list, and an empty
    // any.
    const Case cases[] = {
        {"no event", std::nullopt},
        {"an empty photo list", newPhotos(QList<core::Photo>())},
        {"a text", newPhotos(QStringLiteral("photos"))},
        {"nothing at all", newPhotos(std::any())},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        MainFlow flow;
        flow.push->events.onNext(row.event);
        // Each case gets a fresh flow; after 100 ms of events, nothing may be opened or presented.
        testsupport::spin(std::chrono::milliseconds(100));
        EXPECT_TRUE(flow.fabric->galleries.empty());
        EXPECT_EQ(flow.presented(), nullptr);
    }
}

TEST(MainCoordinatorTest, TheGalleryIsPresentedAboveWhatIsAlreadyPresented)
{
    MainFlow flow;
    auto* above = new kit::ViewController();
    bool shown = false;
    // A plain controller is presented first and waited for, so that the gallery has something to
    // go above.
    flow.coordinator->navigationController()->present(above, false, [&shown] { shown = true; });
    ASSERT_TRUE(testsupport::waitUntil([&] { return shown; }));
    const core::Photo photo = apptest::galleryPhoto(5);
    // A gallery route with one photo and shouldSortByShown false, which the fabric must receive as
    // is.
    flow.coordinator->trigger(app::route::Gallery{photo, {photo}, false}, false);
    ASSERT_TRUE(testsupport::waitUntil([&] { return above->presentedViewController() != nullptr; }));
    auto* gallery = qobject_cast<app::GalleryVC*>(above->presentedViewController());
    ASSERT_NE(gallery, nullptr);
    // The gallery covers the full screen.
    EXPECT_EQ(gallery->modalPresentationStyle(), kit::ModalPresentationStyle::fullScreen);
    ASSERT_EQ(flow.fabric->galleries.size(), 1u);
    EXPECT_FALSE(flow.fabric->galleries[0].shouldSortByShown);

    // Its close leads to the coordinator's dismiss, which takes the top-most one away.
    flow.fabric->galleries[0].router.trigger(app::route::Dismiss{}, false);
    // Only the gallery goes, and the controller below it stays presented on the main flow.
    ASSERT_TRUE(testsupport::waitUntil([&] { return above->presentedViewController() == nullptr; }));
    EXPECT_EQ(flow.presented(), above);
}

} // namespace
