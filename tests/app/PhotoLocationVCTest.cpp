// The photo-location sheet as a user meets it: presented over a plain screen or by the main
// coordinator, tapped with the mouse and with fingers, and drawn to a PNG.
#include "ExploreMapFakes.h"
#include "MarkerTestSupport.h"
#include "PhotoLocationFakes.h"
#include "Rendering.h"
#include "StubModulesFabric.h"
#include "TestSupport.h"
#include "TouchDriver.h"
#include "UiTestSupport.h"

#include "app/DefaultCoreContainer.h"
#include "app/Fabric/ModulesFabricService.h"
#include "app/Launch/LaunchScreenViewModel.h"
#include "app/Main/MainCoordinator.h"
#include "app/Scenes/Map/ExploreMapViewModelImpl.h"
#include "app/Scenes/PhotoLocation/PhotoLocationVC.h"
#include "app/Scenes/PhotoLocation/PhotoLocationViewModelImpl.h"

#include "kit/View.h"
#include "kit/ViewController.h"
#include "map/MapView.h"
#include "navigation/NavigationController.h"
#include "ui/Colors.h"
#include "ui/Components/CustomSizePresentationController.h"

#include <QDir>

#include <gtest/gtest.h>

using namespace std::chrono_literals;
using kittest::TouchDriver;

namespace {

// The window's own density: a picture at another one would make the shown map draw its tiles
// anew for each density in turn.
constexpr qreal kScale = 1;
// Palace Square, St Petersburg.
constexpr map::LatLng kPlace{59.9386, 30.3141};

// Every photo here spans 1900 to 1905; the rendering test expects the sheet's own marker in the
// year colour for 1902, within that span.
core::Photo photo(qint64 id, map::LatLng at, core::ShotDirection direction = core::ShotDirection::unknown)
{
    core::Photo made = apptest::photoAt(id, at.latitude, at.longitude);
    made.yearFrom = 1900;
    made.yearTo = 1905;
    made.direction = direction;
    return made;
}

// The sheet's photo at the place; two others a little north-east and south-west of it.
const core::Photo kShown = photo(1, kPlace);
// Offsets of 0.0015 degrees latitude and 0.003 longitude keep both markers close enough that, at
// the sheet's zoom of 15, they fall inside the 390 by 400 sheet, which the tap test asserts before
// each tap.
const core::Photo kNorthEast = photo(2, {kPlace.latitude + 0.0015, kPlace.longitude + 0.003});
const core::Photo kSouthWest = photo(3, {kPlace.latitude - 0.0015, kPlace.longitude - 0.003});

// A sheet presented over a plain white screen in a phone window, its router and delegate recording.
struct PresentedSheet {
    // Members are built in declaration order, so the window exists before the root controller that
    // is given it.
    std::unique_ptr<kit::Window> window = uitest::makeKeyWindow();
    kit::ViewController* root = new kit::ViewController(window.get());
    std::shared_ptr<apptest::FakeRouter> routes = std::make_shared<apptest::FakeRouter>();
    std::shared_ptr<apptest::RecordingDelegate> delegate = std::make_shared<apptest::RecordingDelegate>();
    // Held through a QPointer so the destructor deletes the sheet only if it is still alive.
    QPointer<app::PhotoLocationVC> sheet;
    // Taps that reach the map itself after no marker handled them; the tap test expects one only
    // when the coloured marker was tapped.
    std::vector<map::LatLng> mapTaps;
    rx::DisposeBag bag;

    // The default list puts the sheet's photo between the other two, so the view model must pick
    // it out wherever it stands in the list.
    explicit PresentedSheet(std::shared_ptr<app::MapAnnotationLayer> markers,
                            QList<core::Photo> list = {kNorthEast, kShown, kSouthWest})
    {
        // The white screen under the sheet gives the rendering test a known colour to find dimmed
        // above the sheet and outside its rounded corners.
        static_cast<kit::View*>(root->view())->setBackgroundColor(Qt::white);
        window->setRootViewController(root);
        sheet = new app::PhotoLocationVC(std::make_shared<app::PhotoLocationViewModelImpl>(
            app::MainRouter(routes), delegate, std::move(markers), kShown, std::move(list)));
        // Presented without animation so the sheet is already at its resting frame when the layout
        // passes run.
        root->present(sheet, false);
        // The window is laid out first, then the sheet's own view, so the map has its final size
        // and camera transform before markerInWindow turns coordinates into points.
        window->runLayoutPass();
        static_cast<kit::View*>(sheet->view())->runLayoutPass();
        sheet->map()->taps().subscribe([this](const map::LatLng& at) { mapTaps.push_back(at); }).disposed(bag);
    }
    // Deletes the sheet while the window and root it was presented over still exist.
    ~PresentedSheet() { delete sheet.data(); }

    // Where a photo's marker is, in the window.
    QPointF markerInWindow(const core::Photo& photo) const
    {
        // Projects the photo's coordinate through the map's current camera transform to a point in
        // the map view, then maps that point into window coordinates.
        map::MapView* map = sheet->map();
        return TouchDriver::inWindow(map, map->transform().viewPoint({photo.location.latitude, photo.location.longitude}));
    }
};

class PhotoLocationVCTest : public ::testing::Test {
protected:
    // Points the map style at the built-in basemap once, before any test in the suite creates a
    // map.
    static void SetUpTestSuite() { qputenv("YESTERMAP_MAP_STYLE_URL", "builtin:basemap"); }
};

TEST_F(PhotoLocationVCTest, SheetLayoutCameraOrnamentsAndGestures)
{
    PresentedSheet s(std::make_shared<apptest::RecordingMarkers>());
    app::PhotoLocationVC* sheet = s.sheet;
    auto* presentation = qobject_cast<ui::CustomSizePresentationController*>(sheet->presentationController());
    ASSERT_NE(presentation, nullptr) << "the sheet asks for its own presentation";
    EXPECT_EQ(presentation->height(), 400);
    EXPECT_EQ(sheet->modalPresentationStyle(), kit::ModalPresentationStyle::custom);
    // The sheet sits at the window's bottom: 444 + 400 = 844, the phone window's height, across
    // the full width of 390.
    EXPECT_EQ(sheet->view()->geometry(), QRect(0, 444, 390, 400));
    EXPECT_EQ(sheet->map()->geometry(), QRect(0, 0, 390, 400));
    // The grabber is centred: (390 - 48) / 2 = 171, and 14 down from the sheet's top.
    EXPECT_EQ(sheet->thumb()->geometry(), QRect(171, 14, 48, 4));

    auto* root = static_cast<kit::View*>(sheet->view());
    EXPECT_EQ(root->cornerRadius(), 35);
    EXPECT_EQ(root->maskedCorners(), kit::Corner::topLeft | kit::Corner::topRight);
    EXPECT_TRUE(root->clipsToBounds());
    EXPECT_EQ(root->backgroundColor(), ui::Colors::nearBlack());
    EXPECT_EQ(sheet->thumb()->cornerRadius(), 2);
    EXPECT_EQ(sheet->thumb()->backgroundColor(), ui::Colors::lightGray());

    // The camera opens on the sheet's photo at zoom 15, north up and flat.
    const map::CameraState camera = sheet->map()->cameraState();
    EXPECT_NEAR(camera.center.latitude, kPlace.latitude, 1e-9);
    EXPECT_NEAR(camera.center.longitude, kPlace.longitude, 1e-9);
    EXPECT_EQ(camera.zoom, 15);
    EXPECT_EQ(camera.bearing, 0);
    EXPECT_EQ(camera.pitch, 0);

    const map::OrnamentOptions ornaments = sheet->map()->ornamentOptions();
    // The logo and attribution button stay visible but sit 1000 points to the left, off the map.
    EXPECT_EQ(ornaments.logo.margins, QPointF(-1000, 0));
    EXPECT_EQ(ornaments.attributionButton.margins, QPointF(-1000, 0));
    EXPECT_FALSE(ornaments.scaleBar.visible);
    EXPECT_FALSE(ornaments.compass.visible);
    EXPECT_TRUE(ornaments.logo.visible && ornaments.attributionButton.visible) << "only moved away";

    // Two fingers turning a quarter about the sheet's centre.
    TouchDriver touch(s.window.get());
    // Both fingers start on the sheet's centre line y = 444 + 200 = 644, either side of x = 195;
    // moving them to (195, 594) and (195, 694) turns the pair a quarter turn about (195, 644).
    touch.fingerDown(0, {145, 644});
    touch.fingerDown(1, {245, 644});
    touch.fingerMove(0, {195, 594});
    touch.fingerMove(1, {195, 694});
    touch.fingerUp(0, {195, 594});
    touch.fingerUp(1, {195, 694});
    EXPECT_EQ(sheet->map()->cameraState().bearing, 0) << "rotation is off";
}

TEST_F(PhotoLocationVCTest, TapsOnTheMarkersWithMouseAndFingers)
{
    // picked lists the photo ids the delegate must hear; dismissed says whether exactly one
    // Dismiss route must follow.
    struct Case {
        const char* name;
        core::Photo tapped;
        bool withFinger;
        std::vector<qint64> picked;
        bool dismissed;
    } cases[] = {
        {"mouse on the coloured marker", kShown, false, {}, false},
        {"finger on the coloured marker", kShown, true, {}, false},
        {"mouse on a grey marker", kNorthEast, false, {2}, true},
        {"finger on a grey marker", kSouthWest, true, {3}, true},
    };
    for (const Case& c : cases) {
        // A fresh sheet per case keeps the recorded picks, routes and map taps from carrying over.
        PresentedSheet s(std::make_shared<apptest::RecordingMarkers>());
        // 99 stays if the delegate is never called; otherwise it records how many routes had fired
        // at the moment of the pick, so 0 proves the pick came before the dismissal.
        std::size_t routesWhenPicked = 99;
        s.delegate->onPick = [&] { routesWhenPicked = s.routes->triggered.size(); };
        TouchDriver touch(s.window.get());
        const QPointF at = s.markerInWindow(c.tapped);
        // A marker outside the sheet would put the tap on the dimming instead, so this guard keeps
        // a failure here from looking like a wrong tap result.
        ASSERT_TRUE(s.sheet->view()->geometry().contains(at.toPoint())) << c.name;
        if (c.withFinger) {
            touch.fingerDown(0, at.toPoint());
            touch.fingerUp(0, at.toPoint());
        } else {
            touch.tap(at);
        }
        EXPECT_EQ(s.delegate->picked, c.picked) << c.name;
        ASSERT_EQ(s.routes->triggered.size(), c.dismissed ? 1u : 0u) << c.name;
        if (c.dismissed) {
            EXPECT_TRUE(std::holds_alternative<app::route::Dismiss>(s.routes->triggered[0].first)) << c.name;
            EXPECT_TRUE(s.routes->triggered[0].second) << c.name << ": animated";
            EXPECT_EQ(routesWhenPicked, 0u) << c.name << ": the delegate hears first";
        }
        // An unhandled tap goes on to the map.
        EXPECT_EQ(s.mapTaps.size(), c.dismissed ? 0u : 1u) << c.name;
    }
}

TEST_F(PhotoLocationVCTest, DrawnOverAPlainScreen)
{
    // A real marker service at the window's density, so the picture holds the drawn markers.
    PresentedSheet s(apptest::makeService(kScale));
    map::MapView* map = s.sheet->map();
    QImage image;
    // Renders up to 100 times with 50 ms between tries, stopping as soon as the map reports its
    // last frame complete, so tiles still loading do not end up in the picture.
    for (int attempt = 0; attempt < 100; ++attempt) {
        image = kittest::render(s.window.get(), kScale);
        if (map->lastFrameComplete())
            break;
        testsupport::spin(50ms);
    }
    ASSERT_TRUE(map->lastFrameComplete()) << "the map never finished drawing";
    // The picture is kept in the test output directory for a person to look at.
    const QString path = QDir(testsupport::outputDir()).filePath(QStringLiteral("photo-location-sheet.png"));
    EXPECT_TRUE(image.save(path)) << path.toStdString();

    // Converts a window point to image pixels by the scale; with kScale at 1 they coincide.
    const auto pixel = [&image](QPointF point) { return image.pixelColor((point * kScale).toPoint()); };
    const QColor dimmedWhite(77, 77, 77);
    // Each spot pairs a window point with the colour expected there, within a tolerance of 4; the
    // corner spots one point inside the sheet's top edge at 445 fall outside its 35-point rounding
    // and so show the dimmed screen.
    struct Spot {
        const char* name;
        QPointF point;
        QColor colour;
    } spots[] = {
        {"the screen above, dimmed", {195, 200}, dimmedWhite},
        {"outside the rounded top-left corner", {1, 445}, dimmedWhite},
        {"outside the rounded top-right corner", {389, 445}, dimmedWhite},
        {"the grabber", {195, 460}, ui::Colors::lightGray()},
        {"the sheet's photo in its year colour", s.markerInWindow(kShown), ui::Colors::colorForYear(1902, 1826, 2000)},
        {"another photo in grey", s.markerInWindow(kNorthEast), ui::Colors::lightGray()},
        {"a third photo in grey", s.markerInWindow(kSouthWest), ui::Colors::lightGray()},
    };
    for (const Spot& spot : spots) {
        EXPECT_TRUE(uitest::near(pixel(spot.point), spot.colour, 4))
            << spot.name << ": " << pixel(spot.point).name().toStdString() << " instead of "
            << spot.colour.name().toStdString();
    }
    // Inside the corners and beside the grabber the map shows, neither dimmed nor the sheet's backdrop.
    for (const QPointF point : {QPointF(20, 470), QPointF(370, 470), QPointF(195, 450), QPointF(20, 830)}) {
        // Lightness above 150 rules out both the dimmed white and the sheet's near-black backdrop,
        // so only the map itself passes.
        const QColor shown = pixel(point);
        EXPECT_GT(shown.lightness(), 150) << point.x() << "," << point.y() << ": " << shown.name().toStdString();
    }
}

// Makes the map screen over fakes and the sheet through the app's own factory, keeping each sheet's
// view model.
class SheetFabric final : public apptest::StubModulesFabric {
public:
    // The map screen's view model is built over fakes, so the coordinator can start without real
    // photos, location, settings or subscriptions.
    std::shared_ptr<app::ExploreMapViewModel> makeExploreMapViewModel(app::MainRouter router) override
    {
        return app::ExploreMapViewModelImpl::create(
            std::move(router), nullptr, std::make_shared<apptest::FakePhotosProvider>(), apptest::makeService(),
            std::make_shared<apptest::FakeLocationProvider>(), std::make_shared<apptest::FakeSettings>(),
            std::make_shared<apptest::FakeSubscriptions>());
    }
    std::shared_ptr<app::PhotoLocationViewModel> makePhotoLocationViewModel(app::MainRouter router,
                                                                            std::weak_ptr<app::PhotoLocationDelegate> delegate,
                                                                            const core::Photo& photo,
                                                                            const QList<core::Photo>& list) override
    {
        // The app's own factory builds the sheet's view model; the cast gives tests access to its
        // marker layer and photo manager, and each one made is kept in sheets in creation order.
        auto made = std::static_pointer_cast<app::PhotoLocationViewModelImpl>(
            m_app.makePhotoLocationViewModel(std::move(router), std::move(delegate), photo, list));
        sheets.push_back(made);
        return made;
    }

    std::vector<std::shared_ptr<app::PhotoLocationViewModelImpl>> sheets;

private:
    app::ModulesFabricService m_app;
};

// The main flow in a phone window, the map screen at its root.
struct MainFlow {
    std::unique_ptr<kit::Window> window = uitest::makeKeyWindow();
    std::shared_ptr<SheetFabric> fabric = std::make_shared<SheetFabric>();
    // Built after the fabric it is handed, as members initialise in declaration order.
    std::shared_ptr<app::MainCoordinator> coordinator = std::make_shared<app::MainCoordinator>(fabric, nullptr);

    MainFlow()
    {
        // Core services are registered before the coordinator starts and builds its first screen.
        app::DefaultCoreContainer::registerCoreServices();
        coordinator->start();
        window->setRootViewController(coordinator->navigationController());
        window->runLayoutPass();
    }
    ~MainFlow()
    {
        // Any sheet still shown is dismissed and waited out before the root is detached, so no
        // presentation outlives the window's controller.
        coordinator->trigger(app::route::Dismiss{}, false);
        testsupport::waitUntil([this] { return !presented(); });
        window->setRootViewController(nullptr);
    }

    kit::ViewController* presented() const { return coordinator->navigationController()->presentedViewController(); }

    void open(std::shared_ptr<app::PhotoLocationDelegate> delegate, bool animated)
    {
        // The route passes the delegate strongly and a list headed by the sheet's photo; the sheet
        // must still show three markers, one coloured.
        coordinator->trigger(app::route::PhotoLocation{std::move(delegate), kShown, {kShown, kNorthEast, kSouthWest}},
                             animated);
    }
};

TEST_F(PhotoLocationVCTest, RoutePresentsTheSheetAndAPickTellsTheDelegateThenCloses)
{
    MainFlow flow;
    auto delegate = std::make_shared<apptest::RecordingDelegate>();
    flow.open(delegate, false);
    auto* sheet = qobject_cast<app::PhotoLocationVC*>(flow.presented());
    ASSERT_NE(sheet, nullptr);
    auto* presentation = qobject_cast<ui::CustomSizePresentationController*>(sheet->presentationController());
    ASSERT_NE(presentation, nullptr);
    EXPECT_EQ(presentation->height(), 400);
    // Lays the sheet out so its geometry and the map's transform are final before a marker point
    // is computed.
    static_cast<kit::View*>(sheet->view())->runLayoutPass();
    EXPECT_EQ(sheet->view()->geometry(), QRect(0, 444, 390, 400));

    map::MapView* map = sheet->map();
    const QPointF at =
        TouchDriver::inWindow(map, map->transform().viewPoint({kNorthEast.location.latitude, kNorthEast.location.longitude}));
    TouchDriver touch(flow.window.get());
    touch.tap(at);
    EXPECT_EQ(delegate->picked, std::vector<qint64>{2});
    // Closing goes through the real coordinator, so the test waits for it; the second check
    // confirms the single tap gave exactly one pick.
    EXPECT_TRUE(testsupport::waitUntil([&] { return !flow.presented(); })) << "the sheet closes";
    EXPECT_EQ(delegate->picked.size(), 1u);
}

TEST_F(PhotoLocationVCTest, EachSheetHasItsOwnMarkerServiceAndManager)
{
    MainFlow flow;
    auto delegate = std::make_shared<apptest::RecordingDelegate>();
    // Each pass opens a sheet and dismisses it at once; the fabric records both view models.
    for (int sheet = 0; sheet < 2; ++sheet) {
        flow.open(delegate, false);
        ASSERT_TRUE(qobject_cast<app::PhotoLocationVC*>(flow.presented())) << "sheet " << sheet;
        flow.coordinator->trigger(app::route::Dismiss{}, false);
        ASSERT_TRUE(testsupport::waitUntil([&] { return !flow.presented(); })) << "sheet " << sheet;
    }
    const auto& sheets = flow.fabric->sheets;
    ASSERT_EQ(sheets.size(), 2u);
    ASSERT_TRUE(sheets[0]->mapAnnotationLayer() && sheets[1]->mapAnnotationLayer());
    EXPECT_NE(sheets[0]->mapAnnotationLayer(), sheets[1]->mapAnnotationLayer());
    ASSERT_TRUE(sheets[0]->photoManager() && sheets[1]->photoManager());
    EXPECT_NE(sheets[0]->photoManager(), sheets[1]->photoManager());
    EXPECT_NE(sheets[0]->photoManager()->id(), sheets[1]->photoManager()->id());
    EXPECT_EQ(sheets[0]->photoManager()->id().size(), 5);
    // The second sheet holds one marker for each of the route's three photos.
    EXPECT_EQ(sheets[1]->photoManager()->annotations().size(), 3u);
}

TEST_F(PhotoLocationVCTest, OpenedAndClosedQuicklyAndHoldingNothingOfTheDelegate)
{
    MainFlow flow;
    auto delegate = std::make_shared<apptest::RecordingDelegate>();
    const std::weak_ptr<apptest::RecordingDelegate> weakDelegate = delegate;
    struct Case {
        const char* name;
        std::function<void()> close;
    } cases[] = {
        {"dismissed at once", [&] { flow.coordinator->trigger(app::route::Dismiss{}, true); }},
        {"dismissed twice", [&] {
             flow.coordinator->trigger(app::route::Dismiss{}, true);
             flow.coordinator->trigger(app::route::Dismiss{}, true);
         }},
        {"dimming tapped while it slides in", [&] {
             TouchDriver touch(flow.window.get());
             // At (195, 100) the tap lands well above the sheet's resting top of 444, on the
             // dimming over the map screen.
             touch.tap({195, 100});
         }},
        {"closed on the next turn", [&] { testsupport::spin(1ms); flow.coordinator->trigger(app::route::Dismiss{}, true); }},
    };
    for (const Case& c : cases) {
        flow.open(delegate, true);
        // A QPointer lets the wait below tell when the sheet has been deleted, not only
        // unpresented.
        QPointer<kit::ViewController> sheet = flow.presented();
        ASSERT_TRUE(qobject_cast<app::PhotoLocationVC*>(sheet)) << c.name;
        c.close();
        EXPECT_TRUE(testsupport::waitUntil([&] { return !flow.presented() && !sheet; })) << c.name;
        // The navigation controller's view must still be visible once the sheet is gone.
        EXPECT_TRUE(flow.coordinator->navigationController()->view()->isVisible()) << c.name;
    }
    EXPECT_TRUE(delegate->picked.empty());

    // The route held the delegate while it ran; the sheet holds it only weakly.
    flow.open(delegate, false);
    // The route only holds the delegate while it runs, so once this last strong reference goes the
    // delegate must be destroyed.
    delegate.reset();
    EXPECT_TRUE(weakDelegate.expired());
    auto* sheet = qobject_cast<app::PhotoLocationVC*>(flow.presented());
    ASSERT_NE(sheet, nullptr);
    static_cast<kit::View*>(sheet->view())->runLayoutPass();
    map::MapView* map = sheet->map();
    TouchDriver touch(flow.window.get());
    // A grey marker tapped with no delegate left must still close the sheet.
    touch.tap(TouchDriver::inWindow(map, map->transform().viewPoint({kSouthWest.location.latitude,
                                                                      kSouthWest.location.longitude})));
    EXPECT_TRUE(testsupport::waitUntil([&] { return !flow.presented(); })) << "with the delegate gone it still closes";
}

} // namespace
