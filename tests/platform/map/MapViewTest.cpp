/*
 * Drives a MapView inside a shown 400x400 window through code, simulated mouse, wheel and touch
 * input, annotation managers, a location provider and ornament options, then checks the camera
 * state, the camera-change and tap streams, and rendered pixels. The fixture subscribes to
 * cameraChanges() and taps() before each test body runs, so tests read what the view emitted from
 * the changes and mapTaps vectors. Stand-alone tests build their own MapView against unreadable
 * style files, a loopback server or the built-in style. Those tests wait for tiles by repainting
 * until lastFrameComplete() holds.
 */
#include "LoopbackServer.h"
#include "MapTestSupport.h"
#include "MessageCapture.h"
#include "TestSupport.h"
#include "TouchDriver.h"

#include "map/MapView.h"
#include "reactive/BehaviorSubject.h"

#include <QApplication>
#include <QFile>
#include <QPainter>
#include <QStandardPaths>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <atomic>
#include <set>
#include <cmath>
#include <thread>

using map::CameraOptions;
using map::CameraState;
using map::LatLng;
using map::MapView;
using map::PointAnnotation;
using namespace std::chrono_literals;

namespace {

// A disc image of `diameter` points at scale 2.
kit::Image disc(QColor colour, int diameter = 20)
{
    // The bitmap is twice the point size because it is handed to kit::Image at scale 2: the
    // default diameter of 20 gives a 40x40 image.
    QImage image(diameter * 2, diameter * 2, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialised pixels, so it is cleared to transparent first; otherwise
    // the corners outside the disc would cover the map.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    // The ellipse fills the whole image rect, so the disc touches all four edges and its radius is
    // half the diameter in points.
    painter.drawEllipse(image.rect());
    return kit::Image(image, 2);
}

// The style of these tests: a plain background, so that no tiles need drawing.
QString plainStyleFile()
{
    // The file is rewritten at the same path on every call, so each view that uses it reads the
    // same plain style.
    const QString path = testsupport::outputDir() + QStringLiteral("/map-view-plain-style.json");
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(R"({"version": 8, "sources": {}, "layers": [{"id": "bg", "type": "background",
                   "paint": {"background-color": "#dddddd"}}]})");
    return path;
}

// Both latitude and longitude must differ by less than the tolerance; a large gap in either one
// fails the comparison.
bool close(const LatLng& a, const LatLng& b, double tolerance = 1e-6)
{
    return std::abs(a.latitude - b.latitude) < tolerance && std::abs(a.longitude - b.longitude) < tolerance;
}

// Paints the widget's current frame into an image of its logical size at ratio 1, so pixel (x, y)
// is view point (x, y).
QImage render(QWidget& view)
{
    QImage image(view.size(), QImage::Format_ARGB32_Premultiplied);
    view.render(&image);
    return image;
}

// Each test gets a fresh window with one MapView centred on (20, 10) at zoom 3, and a touch driver
// on that window.
class MapViewTest : public ::testing::Test {
protected:
    MapViewTest()
    {
        // In test mode, QStandardPaths returns separate test locations, so anything the view
        // stores there stays out of the user's own directories.
        QStandardPaths::setTestModeEnabled(true);
        window.resize(400, 400);
        // The window is the parent and deletes the view, so the raw pointer stays valid for the
        // fixture's whole life.
        view = new MapView({.styleAddress = plainStyleFile(), .camera = {.center = LatLng{20, 10}, .zoom = 3}}, &window);
        // The view fills the window from (0, 0), so the window points the touch driver sends are
        // also view points.
        view->setGeometry(0, 0, 400, 400);
        window.show();
        // The subscription is made after construction, so the initial camera produces no entry;
        // the first test's check of one entry after one setCamera depends on this.
        subscriptions.add(view->cameraChanges().subscribe([this](const CameraState& state) { changes.push_back(state); }));
        subscriptions.add(view->taps().subscribe([this](const LatLng& at) { mapTaps.push_back(at); }));
    }

    QWidget window;
    MapView* view = nullptr;
    // Input goes to the window and reaches the view at the same coordinates because of the
    // geometry set above.
    kittest::TouchDriver touch{&window};
    std::vector<CameraState> changes;
    std::vector<LatLng> mapTaps;
    // Declared last, so it is destroyed first: the callbacks are disposed before changes, mapTaps
    // and the window with its view go away.
    rx::DisposeBag subscriptions;
};

// Covers camera changes from code: partial options keep their absent fields, an unchanged camera
// emits nothing, and camera(places, padding) fits points inside the padded view.
TEST_F(MapViewTest, CameraOperationsFromCode)
{
    EXPECT_EQ(view->cameraState().zoom, 3);
    EXPECT_TRUE(close(view->cameraState().center, {20, 10}));

    // Only zoom is given here, so the center (20, 10) and the bearing must stay as they were.
    view->setCamera({.zoom = 5});
    ASSERT_EQ(changes.size(), 1u) << "one event per change";
    EXPECT_EQ(changes.back().zoom, 5);
    EXPECT_TRUE(close(changes.back().center, {20, 10})) << "absent fields stay";

    view->setCamera({.zoom = 5});
    EXPECT_EQ(changes.size(), 1u) << "no event when nothing changed";

    // Center and bearing change in one call, and that call must give exactly one event.
    view->setCamera({.center = LatLng{59.93, 30.31}, .bearing = 30});
    ASSERT_EQ(changes.size(), 2u);
    EXPECT_EQ(changes.back().bearing, 30);
    EXPECT_EQ(changes.back(), view->cameraState());

    // The bearing goes back to 0 so that the bounds of the view rect are an axis-aligned box that
    // can be checked one component at a time.
    view->setCamera({.bearing = 0});
    const auto bounds = view->coordinateBounds(view->rect());
    EXPECT_LT(bounds.southwest.latitude, 59.93);
    EXPECT_GT(bounds.northeast.latitude, 59.93);
    EXPECT_LT(bounds.southwest.longitude, 30.31);
    EXPECT_GT(bounds.northeast.longitude, 30.31);

    const LatLng places[] = {{59.9, 30.2}, {60.0, 30.5}, {59.8, 30.4}};
    const auto fitted = view->camera(places, {20, 20, 20, 20});
    // Both zoom and center must be filled before the result can be applied as a full camera.
    ASSERT_TRUE(fitted.zoom && fitted.center);
    view->setCamera(fitted);
    for (const auto& place : places) {
        const QPointF at = view->transform().viewPoint(place);
        // A padding of 20 inside the 400x400 view leaves the box from 20 to 380 on both axes. An
        // origin of 19.9 and a size of 360.2 add 0.1 of slack, for points fitted right on the
        // border.
        EXPECT_TRUE(QRectF(19.9, 19.9, 360.2, 360.2).contains(at)) << place.latitude << "," << place.longitude;
    }
}

TEST_F(MapViewTest, GesturesMoveTheCamera)
{
    // Each row is one gesture and its expected effect. The coordinate under anchor before the
    // gesture must lie under anchorAfter afterwards, within about one point.
    struct Row {
        const char* name;
        std::function<void()> gesture;
        QPointF anchor;      // the view point whose coordinate the gesture moves...
        QPointF anchorAfter; // ...to here
        double zoomChange;
        double bearingAfter;
        // When false, the row runs with setRotationEnabled(false).
        bool rotationEnabled = true;
    };
    // Sends a synthetic wheel event straight to the view. The delta is the vertical angle delta in
    // eighths of a degree. In the rows below, 240 gives +1 zoom and -120 gives -0.5, so each 120
    // is half a level.
    const auto wheel = [this](QPointF at, int delta) {
        QWheelEvent event(at, view->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(view, &event);
    };
    // Presses two fingers, moves each once, then lifts both. Only the start and end positions of
    // each finger make up the pinch or the turn.
    const auto twoFingers = [this](QPoint a0, QPoint b0, QPoint a1, QPoint b1) {
        touch.fingerDown(0, a0);
        touch.fingerDown(1, b0);
        touch.fingerMove(0, a1);
        touch.fingerMove(1, b1);
        touch.fingerUp(0, a1);
        touch.fingerUp(1, b1);
    };
    // Pinch row: the fingers start 100 points apart and end 200 apart, a factor of 2, so zoom
    // rises by log2(2) = 1 about their midpoint (200, 200). Turn row: the line between the fingers
    // goes from horizontal to vertical, a quarter turn, which is expected as bearing -90 with the
    // midpoint fixed. With rotation off, the same moves leave the bearing at 0.
    const Row rows[] = {
        {"mouse drag pans", [this] { touch.drag({200, 200}, {300, 150}, 100ms); }, {200, 200}, {300, 150}, 0, 0},
        {"finger drag pans",
         [this] {
             // The finger presses at (100, 100) and ends at (160, 140), so the coordinate first
             // under (100, 100) must end under (160, 140).
             touch.fingerDown(0, {100, 100});
             touch.fingerMove(0, {130, 100});
             touch.fingerMove(0, {160, 140});
             touch.fingerUp(0, {160, 140});
         },
         {100, 100}, {160, 140}, 0, 0},
        {"wheel zooms in about the cursor", [&] { wheel({100, 300}, 240); }, {100, 300}, {100, 300}, 1, 0},
        {"wheel zooms out about the cursor", [&] { wheel({300, 50}, -120); }, {300, 50}, {300, 50}, -0.5, 0},
        {"double click zooms in",
         [this] {
             touch.tap({120, 80});
             // The two taps at the same point 100 ms apart form the double click.
             touch.advance(100ms);
             touch.tap({120, 80});
         },
         {120, 80}, {120, 80}, 1, 0},
        {"pinch zooms about the fingers' centre", [&] { twoFingers({150, 200}, {250, 200}, {100, 200}, {300, 200}); },
         {200, 200}, {200, 200}, 1, 0},
        {"two fingers turn the map", [&] { twoFingers({150, 200}, {250, 200}, {200, 150}, {200, 250}); }, {200, 200},
         {200, 200}, 0, -90},
        {"turning switched off", [&] { twoFingers({150, 200}, {250, 200}, {200, 150}, {200, 250}); }, {200, 200},
         {200, 200}, 0, 0, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Every row starts from the same camera. The bearing is reset because the turn row leaves
        // it at -90.
        view->setCamera({.center = LatLng{20, 10}, .zoom = 3, .bearing = 0});
        view->setRotationEnabled(row.rotationEnabled);
        // A second of driver time separates this row's input from the previous row's, so it is not
        // joined to that gesture.
        touch.advance(1s);
        // The coordinate under the anchor is taken before the gesture and projected again
        // afterwards to find where the camera moved it.
        const LatLng anchor = view->transform().coordinate(row.anchor);
        // Cleared after the reset above, so the reset's own event is not counted as one of the
        // gesture's events.
        changes.clear();
        row.gesture();
        EXPECT_FALSE(changes.empty()) << "gestures report camera changes";
        EXPECT_NEAR(view->cameraState().zoom, 3 + row.zoomChange, 1e-6);
        EXPECT_NEAR(view->cameraState().bearing, row.bearingAfter, 1e-6);
        const QPointF now = view->transform().viewPoint(anchor);
        EXPECT_NEAR(now.x(), row.anchorAfter.x(), 1.01);
        EXPECT_NEAR(now.y(), row.anchorAfter.y(), 1.01);
        if (!changes.empty()) {
            // The last reported state must be the final one, so no camera change goes unreported
            // at the end of a gesture.
            EXPECT_EQ(changes.back(), view->cameraState());
        }
    }
}

// A tap goes to annotation managers from the last one made to the first. The handlers of the hit
// annotations are called in turn until one returns true. If none does, the map's taps() stream
// gets the tap.
TEST_F(MapViewTest, ATapGoesToTheTopmostAnnotationThatHandlesIt)
{
    std::vector<QString> calls;
    std::set<QString> handling;
    const auto annotation = [&](const QString& id, LatLng at) {
        PointAnnotation made;
        made.id = id;
        made.coordinate = at;
        made.image = disc(Qt::red);
        // Records every call, then reports the tap as handled only if the tapped id is in
        // handling, which each row sets.
        made.tapHandler = [&calls, &handling](const PointAnnotation& tapped) {
            calls.push_back(tapped.id);
            return handling.contains(tapped.id);
        };
        return made;
    };
    const LatLng here{20, 10};
    // This coordinate lies 15 points right of here at the current camera, so u2's 20-point disc
    // overlaps u1's.
    const LatLng beside = view->transform().coordinate(view->transform().viewPoint(here) + QPointF(15, 0));
    // upper is made after lower and is asked first in every row below.
    auto lower = view->makePointAnnotationManager(QStringLiteral("lower"));
    auto upper = view->makePointAnnotationManager(QStringLiteral("upper"));
    lower->setAnnotations({annotation("l1", here)});
    // u3 lies far outside the view's centre area and is never under a tap.
    upper->setAnnotations({annotation("u1", here), annotation("u2", beside), annotation("u3", {-40, -100})});

    struct Row {
        const char* name;
        std::set<QString> handling;
        QPointF tapAt;
        std::vector<QString> calls;
        bool mapTapped;
    };
    const QPointF centre = view->transform().viewPoint(here);
    // At centre+(5, 0) the tap is 5 points from u1 and l1 and 10 from u2, on the edge of its
    // radius, so the order asked is u2, u1, then l1 in the lower manager. At centre+(-8, 0) u2 is
    // 23 points away and is not asked, and u1 handles the tap before l1 is reached.
    const Row rows[] = {
        {"the topmost handles it", {"u2", "u1", "l1"}, centre + QPointF(5, 0), {"u2"}, false},
        {"passed down to the next manager", {"l1"}, centre + QPointF(5, 0), {"u2", "u1", "l1"}, false},
        {"nobody handles it: the map", {}, centre + QPointF(5, 0), {"u2", "u1", "l1"}, true},
        {"only those under the point", {"u1"}, centre + QPointF(-8, 0), {"u1"}, false},
        {"nothing there", {"u1", "u2", "l1"}, {380, 20}, {}, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        calls.clear();
        mapTaps.clear();
        handling = row.handling;
        // Taps are a second apart, so two rows in a row are not read as a double click.
        touch.advance(1s);
        touch.tap(row.tapAt);
        EXPECT_EQ(calls, row.calls);
        EXPECT_EQ(mapTaps.size(), row.mapTapped ? 1u : 0u);
    }
}

// A reader thread polls annotations() while a writer replaces the list 2000 times. Every read must
// be a whole list from a single generation.
TEST_F(MapViewTest, AListReplacedOnAnotherThreadIsNeverSeenHalfDone)
{
    auto manager = view->makePointAnnotationManager();
    // Generation g holds 50 + (g % 7) * 10 annotations with ids "g/i", so a read can check both
    // its size and a shared prefix. For example, generation 9 has 50 + 2 * 10 = 70.
    const auto list = [](int generation, int size) {
        std::vector<PointAnnotation> made(size);
        for (int i = 0; i < size; ++i) {
            made[i].id = QStringLiteral("%1/%2").arg(generation).arg(i);
            // The modulo keeps the latitude below 80 and the longitude below 180 for any
            // generation or index.
            made[i].coordinate = {double(generation % 80), double(i % 180)};
        }
        return made;
    };
    std::atomic_bool done = false;
    std::atomic_int mixed = 0;
    std::atomic_int reads = 0;
    std::thread reader([&] {
        while (!done) {
            const auto seen = manager->annotations();
            // A read before the first set returns an empty list; it is skipped and not counted.
            if (seen.empty())
                continue;
            const QString generation = seen.front().id.section(QLatin1Char('/'), 0, 0);
            // The expected size is recomputed from the first id's generation with the writer's own
            // formula.
            const int expectedSize = 50 + generation.toInt() % 7 * 10;
            bool whole = int(seen.size()) == expectedSize;
            for (const auto& annotation : seen)
                whole = whole && annotation.id.section(QLatin1Char('/'), 0, 0) == generation;
            if (!whole)
                ++mixed;
            ++reads;
        }
    });
    std::thread writer([&] {
        for (int generation = 0; generation < 2000; ++generation)
            manager->setAnnotations(list(generation, 50 + generation % 7 * 10));
    });
    writer.join();
    // Set only after the writer has finished, so the reader's last reads see the final list.
    done = true;
    reader.join();
    EXPECT_EQ(mixed, 0) << "of " << reads << " reads";
    // A run with zero reads would make mixed == 0 prove nothing, so at least one read is required.
    EXPECT_GT(reads, 0);

    // The next frame shows a list set from another thread.
    view->setCamera({.center = LatLng{0, 0}, .zoom = 2});
    // The list is set from a thread other than the GUI thread, and that thread is joined before
    // the view is painted.
    std::thread([&] {
        PointAnnotation marker;
        marker.coordinate = {0, 0};
        marker.image = disc(QColor(0, 0, 255));
        manager->setAnnotations({marker});
    }).join();
    // Lets the view handle any work queued from the other thread before the frame is painted.
    QApplication::processEvents();
    const QImage frame = render(*view);
    // With the camera on (0, 0), the marker's centre falls on the middle pixel (200, 200) of the
    // 400x400 view.
    EXPECT_TRUE(maptest::near(frame.pixelColor(200, 200), QColor(0, 0, 255)))
        << maptest::describe(frame.pixelColor(200, 200));
}

// A location provider the test drives by hand. location starts empty and replays its latest value
// to each new subscriber; heading reaches only current subscribers.
class FakeLocationProvider : public map::LocationProvider {
public:
    rx::Observable<std::optional<map::Location>> locations() const override { return location.asObservable(); }
    rx::Observable<double> headings() const override { return heading.asObservable(); }

    rx::BehaviorSubject<std::optional<map::Location>> location{std::nullopt};
    rx::PublishSubject<double> heading;
};

TEST_F(MapViewTest, ThePuckShowsTheProvidersLocation)
{
    auto provider = std::make_shared<FakeLocationProvider>();
    view->setCamera({.center = LatLng{59.93, 30.31}, .zoom = 14});
    view->setLocationProvider(provider);
    // Before any location arrives, the puck has no location to show.
    EXPECT_FALSE(view->puckLocation());
    const map::Location location{.coordinate = {59.93, 30.31}, .horizontalAccuracy = 100};
    // The location is emitted from another thread, and waitUntil polls until the view's puck holds
    // it.
    std::thread([&] { provider->location.onNext(location); }).join();
    ASSERT_TRUE(testsupport::waitUntil([&] { return view->puckLocation() == location; }));

    const QImage frame = render(*view);
    EXPECT_TRUE(maptest::near(frame.pixelColor(200, 200), QColor(0x1a, 0x73, 0xe8), 12))
        << "the dot: " << maptest::describe(frame.pixelColor(200, 200));
    // Metres per point at this latitude are the equator length, 40075016.686 m, times
    // cos(latitude), divided by the world size in points; 100 m of accuracy divided by that gives
    // the ring's radius in points.
    const double ringPoints = 100 / (40075016.686 * std::cos(59.93 * M_PI / 180) / view->transform().worldSize());
    // Sampled 4 points inside the ring's edge, to the right of the dot, where the ring's fill is
    // expected.
    const QColor ring = frame.pixelColor(200 + int(ringPoints) - 4, 200);
    EXPECT_GT(ring.blue(), ring.red()) << "the accuracy ring: " << maptest::describe(ring);

    // Removing the provider clears the puck.
    view->setLocationProvider(nullptr);
    EXPECT_FALSE(view->puckLocation());
}

TEST_F(MapViewTest, TheAttributionButtonListsTheAttributions)
{
    // 8 plus 11 points in from the right and bottom edges of the 400x400 view, the point this test
    // taps as the button.
    const QPointF button(400 - 8 - 11, 400 - 8 - 11);
    touch.tap(button);
    EXPECT_TRUE(view->isShowingAttributions());
    // A second of driver time keeps the second tap from pairing with the first as a double click.
    touch.advance(1s);
    touch.tap(button);
    EXPECT_FALSE(view->isShowingAttributions());

    auto options = view->ornamentOptions();
    options.attributionButton.visible = false;
    view->setOrnamentOptions(options);
    touch.advance(1s);
    mapTaps.clear();
    touch.tap(button);
    EXPECT_FALSE(view->isShowingAttributions());
    // With the button hidden, the tap at its old spot reaches the map's taps() stream instead.
    EXPECT_EQ(mapTaps.size(), 1u) << "a hidden button takes no taps";
}

// Each unreadable style must still give a view that draws a background and its annotations.
TEST_F(MapViewTest, AStyleThatCannotBeReadLeavesBackgroundAndAnnotations)
{
    const struct {
        const char* name;
        QString address;
    } rows[] = {
        {"missing file", QStringLiteral("/nonexistent/style.json")},
        {"not a style", testsupport::outputDir() + QStringLiteral("/map-view-not-a-style.json")},
        {"unknown scheme", QStringLiteral("gopher://example.invalid/style.json")},
        {"malformed GeoJSON", testsupport::outputDir() + QStringLiteral("/map-view-bad-geojson.json")},
        {"a pipe no one writes to", testsupport::outputDir() + QStringLiteral("/map-view-pipe.json")},
        {"GeoJSON data from that pipe", testsupport::outputDir() + QStringLiteral("/map-view-pipe-data.json")},
        {"a device that never ends", QStringLiteral("/dev/zero")},
    };
    {
        // The row files are written first: a truncated style, and a style whose GeoJSON source has
        // an unknown geometry type.
        QFile bad(rows[1].address);
        bad.open(QIODevice::WriteOnly);
        bad.write("{\"version\": 8, \"layers\": [");
        QFile badData(rows[3].address);
        badData.open(QIODevice::WriteOnly);
        badData.write(R"({"version": 8, "sources": {"x": {"type": "geojson", "data": {"type": "Nonsense", "coordinates": 5}}},
                          "layers": [{"id": "bg", "type": "background", "paint": {"background-color": "#e8e6e1"}},
                                     {"id": "f", "type": "fill", "source": "x", "paint": {"fill-color": "#000000"}}]})");
        // A file left at this path by an earlier run is removed, because mkfifo fails if the path
        // exists.
        QFile::remove(rows[4].address);
        // No one ever opens this named pipe for writing, so a read from it blocks and never gets
        // data.
        ASSERT_EQ(::mkfifo(QFile::encodeName(rows[4].address).constData(), 0600), 0);
        QFile pipeData(rows[5].address);
        pipeData.open(QIODevice::WriteOnly);
        // This style's GeoJSON data names the pipe's file, so loading that source runs into the
        // blocking pipe.
        pipeData.write(R"({"version": 8, "sources": {"x": {"type": "geojson", "data": "map-view-pipe.json"}},
                          "layers": [{"id": "bg", "type": "background", "paint": {"background-color": "#e8e6e1"}},
                                     {"id": "f", "type": "fill", "source": "x", "paint": {"fill-color": "#000000"}}]})");
    }
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // The view is neither parented nor shown; render() below paints it anyway.
        MapView broken({.styleAddress = row.address, .camera = {.center = LatLng{0, 0}, .zoom = 2}});
        broken.resize(200, 200);
        auto markers = broken.makePointAnnotationManager();
        PointAnnotation marker;
        marker.coordinate = {0, 0};
        marker.image = disc(QColor(0, 160, 0));
        markers->setAnnotations({marker});
        // Gives the view 50 ms of event processing for its load attempt to end before the frame is
        // taken.
        testsupport::spin(50ms);
        const QImage frame = render(broken);
        // The marker at (0, 0) sits on the centre pixel of the 200x200 view.
        EXPECT_TRUE(maptest::near(frame.pixelColor(100, 100), QColor(0, 160, 0)))
            << maptest::describe(frame.pixelColor(100, 100));
        // Every row expects this same colour at (40, 40), including rows whose style names no
        // colour. The two hand-written styles use it too, so the check passes whether their
        // background layer is read or not.
        EXPECT_TRUE(maptest::near(frame.pixelColor(40, 40), QColor(0xe8, 0xe6, 0xe1)))
            << maptest::describe(frame.pixelColor(40, 40));
    }
}

// Three views load the same missing file, and each is destroyed at the end of its loop pass. The
// log must hold exactly one line: the message naming the path and the reason.
TEST(MapViewStyleTest, AStyleThatCannotBeLoadedIsNamedOnceWithWhyHoweverManyMapsUseIt)
{
    const QString missing = testsupport::outputDir() + QStringLiteral("/map-view-no-such-style.json");
    // Removed first so the path is missing even if an earlier run created it.
    QFile::remove(missing);
    testsupport::MessageCapture log;
    for (int i = 0; i < 3; ++i) {
        MapView map({.styleAddress = missing, .camera = {.center = LatLng{0, 0}, .zoom = 2}});
        testsupport::spin(10ms);
    }
    EXPECT_EQ(log.count(QStringLiteral("Map style %1: The map file could not be opened.").arg(missing)), 1)
        << log.lines().join('\n').toStdString();
    EXPECT_EQ(log.lines().size(), 1) << log.lines().join('\n').toStdString();
}

} // namespace

// Ornaments kept from an earlier frame must follow the camera: after a zoom the frame is the
// one a view opened at the new zoom draws (the scale bar shows the new length).
TEST_F(MapViewTest, OrnamentsFollowTheCameraFromFrameToFrame)
{
    // Renders into a bitmap twice the view's size, tagged with ratio 2, so the frame and its
    // ornaments are drawn at that ratio.
    const auto frameAt = [](MapView& map) {
        QImage image(map.size() * 2, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(2);
        map.render(&image);
        return image;
    };
    // A first frame at zoom 3 is drawn so that the frame at 5.5 follows an earlier frame.
    frameAt(*view);
    view->setCamera({.zoom = 5.5});
    const QImage moved = frameAt(*view);

    // A new view opened directly at zoom 5.5 gives the reference frame, with no earlier frame
    // behind it.
    MapView fresh({.styleAddress = plainStyleFile(), .camera = {.center = LatLng{20, 10}, .zoom = 5.5}});
    fresh.resize(view->size());
    const QImage expected = frameAt(fresh);
    ASSERT_EQ(moved.size(), expected.size());
    EXPECT_EQ(moved, expected);
    // And the scale bar does change between the two zooms.
    view->setCamera({.zoom = 3});
    // Guards against the comparison above passing only because nothing in the frame depends on
    // zoom.
    EXPECT_NE(frameAt(*view), moved);
}

namespace {

// Paints `view` into a picture of ratio 1 until every tile of the frame was its own.
bool settle(MapView& view)
{
    // One image is reused for every attempt. At most 200 attempts are made, with 20 ms of event
    // processing between them, about 4 s of waiting in all, before the function reports failure.
    QImage frame(view.size(), QImage::Format_ARGB32_Premultiplied);
    for (int attempt = 0; attempt < 200; ++attempt) {
        view.render(&frame);
        if (view.lastFrameComplete())
            return true;
        testsupport::spin(20ms);
    }
    return false;
}

} // namespace

TEST(MapViewNetworkTest, EveryRequestNamesTheProgramAndTileJsonAttributionsShow)
{
    QStandardPaths::setTestModeEnabled(true);
    testsupport::LoopbackServer server;
    const QString base = server.baseAddress();
    // The style names a raster source whose tile template points at this server; at zoom 0 the
    // only tile requested is 0/0/0.
    server.route("/style.json", {.contentType = "application/json",
                                 .body = QStringLiteral(R"({"version": 8,
                                     "sources": {"tiles": {"type": "raster", "tiles": ["%1/t/{z}/{x}/{y}.png"], "tileSize": 512}},
                                     "layers": [{"id": "tiles", "type": "raster", "source": "tiles"}]})")
                                             .arg(base)
                                             .toUtf8()});
    // A TileJSON document whose tiles use a different path, /j, so the two sources' requests can
    // be told apart; it also carries an attribution.
    server.route("/source.json", {.body = QStringLiteral(R"({"tiles": ["%1/j/{z}/{x}/{y}.png"], "attribution": "Joined tiles"})")
                                              .arg(base)
                                              .toUtf8()});
    // Any path without a route gets a 512x512 green image, which answers every tile request.
    server.setReply({.body = maptest::encodedImage(Qt::green, {512, 512})});
    const QByteArray agent = "Yestermap/9.1 (+https://example.org/yestermap)";
    MapView view({.styleAddress = base + QStringLiteral("/style.json"),
                  .camera = {.center = LatLng{0, 0}, .zoom = 0},
                  .userAgent = agent});
    view.resize(256, 256);
    // Waits until the style document is loaded and its sources are parsed before the first settle.
    ASSERT_TRUE(testsupport::waitUntil([&] { return !view.style()->sources.empty(); }));
    ASSERT_TRUE(settle(view));

    // A source whose tiles a TileJSON document names.
    auto style = std::make_shared<map::Style>(*view.style());
    map::StyleSource joined;
    joined.type = map::StyleSource::Type::Raster;
    joined.url = base + QStringLiteral("/source.json");
    style->sources = {{QStringLiteral("tiles"), joined}};
    view.setStyle(style);
    // Just after setStyle, the TileJSON has not been read, so no attribution is known yet.
    EXPECT_TRUE(view.attributions().isEmpty()) << "before the document";
    ASSERT_TRUE(settle(view));
    EXPECT_EQ(view.attributions(), QStringList{QStringLiteral("Joined tiles")});

    QStringList paths;
    for (const auto& request : server.requests()) {
        paths.append(request.path());
        // Every request, whether for the style, the TileJSON or a tile, must carry the configured
        // user agent.
        EXPECT_EQ(request.header("User-Agent"), agent) << request.target.toStdString();
    }
    EXPECT_TRUE(paths.contains(QStringLiteral("/style.json")));
    EXPECT_TRUE(paths.contains(QStringLiteral("/t/0/0/0.png")));
    EXPECT_TRUE(paths.contains(QStringLiteral("/source.json")));
    EXPECT_TRUE(paths.contains(QStringLiteral("/j/0/0/0.png"))) << paths.join(' ').toStdString();
}

namespace {

// Paints `view` into pictures of ratio 2 until a frame drew every tile from its own image; the
// last of them.
QImage settledFrame(MapView& view)
{
    // Filled with magenta before each attempt, so any pixel the view leaves unpainted stands out
    // in the comparisons.
    QImage frame(view.size() * 2, QImage::Format_ARGB32_Premultiplied);
    frame.setDevicePixelRatio(2);
    for (int attempt = 0; attempt < 200; ++attempt) {
        frame.fill(Qt::magenta);
        view.render(&frame);
        if (view.lastFrameComplete())
            return frame;
        testsupport::spin(20ms);
    }
    // A null image tells callers the view never settled; the tests check this with isNull().
    return {};
}

} // namespace

// Each pan shifts the content by the pan in points, and the pans add up. The settled frame must
// equal that of a new view opened at the resulting centre.
TEST(MapViewPanTest, APanShowsWhatAViewMadeThereShows)
{
    QStandardPaths::setTestModeEnabled(true);
    // Whole points (the layers drawn once are moved), half points and a jump (drawn anew), over
    // the built-in basemap's coasts.
    const std::vector<QPointF> pans{{7, 0}, {-3, 2}, {0, -12}, {0, 0}, {25, 31}, {0.5, 0}, {-180, 0}, {4, -4}};
    const CameraOptions start{.center = LatLng{54, 10}, .zoom = 4};
    MapView view({.styleAddress = map::kBuiltinStyleAddress, .camera = start});
    view.resize(300, 200);
    ASSERT_FALSE(settledFrame(view).isNull());
    for (const QPointF pan : pans) {
        const map::Transform before = view.transform();
        // Only the center is set, so the zoom stays at 4 and matches the fresh view below.
        view.setCamera({.center = before.coordinate(before.centerPoint() + pan)});
        const QImage panned = settledFrame(view);
        ASSERT_FALSE(panned.isNull());
        // Twice: the second frame of a camera may already come from a kept picture.
        EXPECT_EQ(settledFrame(view), panned);

        // The fresh view takes the panned view's exact center, so any difference comes from how
        // the panned frame was produced.
        MapView fresh({.styleAddress = map::kBuiltinStyleAddress, .camera = {.center = view.cameraState().center, .zoom = 4}});
        fresh.resize(view.size());
        EXPECT_EQ(settledFrame(fresh), panned) << "after a pan by " << pan.x() << ", " << pan.y();
    }
}
