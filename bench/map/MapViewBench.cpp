// A full frame of a phone-sized map view (390 x 844 points at device pixel ratio 2) with
// 10,000 photo markers of 100 distinct images, tiles warm, panning: every frame has a new camera
// (a cycle of 16 centres up to 40 points from the first). Two layouts: "city", the markers
// spread over St Petersburg at zoom 12 (most of them in view), and "allVisible", the markers
// spread over the whole view (all of them in view at every camera of the cycle). The floor draws
// the same background (the same view without markers, at the same camera) and then the same
// images with a bare QPainter loop, converted to pixmaps once per distinct image, at the same
// points, skipping those outside the view. Also replacing the list of 10,000 markers, measured
// until the next frame is drawn, beside drawing that frame alone; and a pan of 5 points over
// warm tiles (which must render no tile) beside a frame at an unchanged camera. Each figure and
// its floor run by turns.
#include "Interleaved.h"
#include "map/MapView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPainter>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QThread>

#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <numbers>
#include <optional>
#include <unordered_map>

namespace {

constexpr int kMarkers = 10000;
constexpr int kDistinctImages = 100;
const map::LatLng kCity{59.93, 30.31};

// 19-point discs at scale 2, in 100 shades, as the app's photo markers are.
const std::vector<kit::Image>& markerImages()
{
    static const std::vector<kit::Image> images = [] {
        std::vector<kit::Image> made;
        for (int i = 0; i < kDistinctImages; ++i) {
            QImage image(38, 38, QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::transparent);
            QPainter painter(&image);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setPen(QPen(Qt::white, 3));
            painter.setBrush(QColor::fromHsv(i * 359 / kDistinctImages, 180, 200));
            painter.drawEllipse(QRectF(2, 2, 34, 34));
            made.emplace_back(image, 2);
        }
        return made;
    }();
    return images;
}

enum class Layout { city, allVisible };

constexpr QSizeF kViewSize(390, 844);
constexpr double kZoom = 12;
constexpr int kPanCameras = 16;
constexpr double kPanRadius = 40;

// The cycle of centres a panning frame goes through.
std::vector<map::LatLng> panCentres()
{
    const map::Transform start(kViewSize, {.center = kCity, .zoom = kZoom});
    std::vector<map::LatLng> centres;
    for (int i = 0; i < kPanCameras; ++i) {
        const double angle = 2 * std::numbers::pi * i / kPanCameras;
        const double radius = kPanRadius * (0.25 + 0.75 * (i % 4) / 3.0);
        centres.push_back(start.coordinate(start.centerPoint() + QPointF(std::cos(angle), std::sin(angle)) * radius));
    }
    return centres;
}

// "city": markers spread over the city, about 0.07 by 0.08 degrees (most inside the view at zoom
// 12). "allVisible": markers spread evenly over the view, far enough from its edges to stay in it
// at every camera of the pan cycle.
std::vector<map::PointAnnotation> markers(Layout layout = Layout::city)
{
    QRandomGenerator random(12);
    const map::Transform start(kViewSize, {.center = kCity, .zoom = kZoom});
    const double margin = kPanRadius + 10;
    std::vector<map::PointAnnotation> list(kMarkers);
    for (int i = 0; i < kMarkers; ++i) {
        list[i].id = QString::number(i);
        if (layout == Layout::city) {
            list[i].coordinate = {kCity.latitude + (random.generateDouble() - 0.5) * 0.07,
                                  kCity.longitude + (random.generateDouble() - 0.5) * 0.08};
        } else {
            const QPointF point(margin + random.generateDouble() * (kViewSize.width() - 2 * margin),
                                margin + random.generateDouble() * (kViewSize.height() - 2 * margin));
            list[i].coordinate = start.coordinate(point);
        }
        list[i].imageName = QStringLiteral("photo-%1").arg(i % kDistinctImages);
        list[i].image = markerImages()[i % kDistinctImages];
    }
    return list;
}

QImage frameImage()
{
    QImage frame(780, 1688, QImage::Format_ARGB32_Premultiplied);
    frame.setDevicePixelRatio(2);
    return frame;
}

// A map view over the city, with the markers of a layout or none, its tiles drawn at every
// camera of the pan cycle.
struct Scene {
    explicit Scene(std::optional<Layout> layout)
        : view({.camera = {.center = kCity, .zoom = kZoom}})
    {
        QStandardPaths::setTestModeEnabled(true);
        view.resize(kViewSize.toSize());
        manager = view.makePointAnnotationManager(QStringLiteral("photos"));
        if (layout)
            manager->setAnnotations(markers(*layout));
        for (const map::LatLng& centre : centres) {
            view.setCamera({.center = centre});
            warm();
        }
        view.setCamera({.center = kCity});
        warm();
    }

    // The map covers the whole frame: no window background under it.
    void draw() { view.render(&frame, {}, {}, QWidget::DrawChildren); }

    // Moves to the next camera of the pan cycle.
    void pan()
    {
        view.setCamera({.center = centres[next]});
        next = (next + 1) % centres.size();
    }

    void warm()
    {
        for (int attempt = 0; attempt < 500; ++attempt) {
            draw();
            if (view.lastFrameComplete())
                return;
            QThread::msleep(10);
            QCoreApplication::processEvents();
        }
    }

    map::MapView view;
    std::shared_ptr<map::PointAnnotationManager> manager;
    QImage frame = frameImage();
    const std::vector<map::LatLng> centres = panCentres();
    std::size_t next = 0;
};

void MapViewFrame(benchmark::State& state, Layout layout)
{
    Scene scene(layout);
    qint64 inView = 0;
    const QRectF view(QPointF(), kViewSize);
    for (auto _ : state) {
        scene.pan();
        scene.draw();
        benchmark::DoNotOptimize(scene.frame.constBits());
    }
    for (const auto& marker : scene.manager->annotations())
        inView += view.contains(scene.view.transform().viewPoint(marker.coordinate)) ? 1 : 0;
    state.counters["markers_in_view"] = double(inView);
}

// The same background (the view without markers, at the same cameras), then the markers' images
// drawn with QPainter at their points in the frame.
void FloorBackgroundAndPixmaps(benchmark::State& state, Layout layout)
{
    Scene scene(std::nullopt);
    std::unordered_map<qint64, QPixmap> pixmaps;
    for (const auto& image : markerImages()) {
        QPixmap pixmap = QPixmap::fromImage(image.displayBitmap());
        pixmap.setDevicePixelRatio(2);
        pixmaps.emplace(image.bitmap().cacheKey(), pixmap);
    }
    struct Marker {
        map::LatLng coordinate;
        const QPixmap* pixmap;
    };
    std::vector<Marker> list;
    for (const auto& marker : markers(layout))
        list.push_back({marker.coordinate, &pixmaps.at(marker.image.bitmap().cacheKey())});
    const QRectF view(QPointF(), kViewSize);
    for (auto _ : state) {
        scene.pan();
        scene.draw();
        const map::Transform transform = scene.view.transform();
        QPainter painter(&scene.frame);
        for (const auto& marker : list) {
            const QPointF topLeft = transform.viewPoint(marker.coordinate) - QPointF(9.5, 9.5);
            if (!view.intersects(QRectF(topLeft, QSizeF(19, 19))))
                continue;
            painter.drawPixmap(topLeft, *marker.pixmap);
        }
        painter.end();
        benchmark::DoNotOptimize(scene.frame.constBits());
    }
}

// Replacing the 10,000 markers by another list of them, until the next frame is drawn.
void ReplaceMarkerListAndDraw(benchmark::State& state)
{
    Scene scene(Layout::city);
    const auto lists = std::array{markers(Layout::city), markers(Layout::allVisible)};
    std::size_t next = 1;
    for (auto _ : state) {
        state.PauseTiming();
        auto copy = lists[next];
        next = 1 - next;
        state.ResumeTiming();
        scene.manager->setAnnotations(std::move(copy));
        scene.draw();
        benchmark::DoNotOptimize(scene.frame.constBits());
    }
}

// A frame of the same scene at an unchanged camera.
void FrameAtSameCamera(benchmark::State& state)
{
    Scene scene(Layout::city);
    for (auto _ : state) {
        scene.draw();
        benchmark::DoNotOptimize(scene.frame.constBits());
    }
}

void MapViewPanFivePoints(benchmark::State& state)
{
    Scene scene(Layout::city);
    const map::Transform start = scene.view.transform();
    // Warm every tile the pan back and forth reaches.
    for (const double dx : {-5.0, 5.0}) {
        scene.view.setCamera({.center = start.coordinate(start.centerPoint() + QPointF(dx, 0))});
        scene.warm();
    }
    const qint64 before = scene.view.renderedTileCount();
    double dx = 5;
    for (auto _ : state) {
        dx = -dx;
        scene.view.setCamera({.center = start.coordinate(start.centerPoint() + QPointF(dx, 0))});
        scene.draw();
    }
    scene.warm();
    state.counters["tiles_rendered"] = double(scene.view.renderedTileCount() - before);
}

const auto frameSetup = [](benchmark::internal::Benchmark* b) { b->Unit(benchmark::kMillisecond)->UseRealTime(); };
const bool paired
    = interleaved::pair("MapViewFrame/city", [](benchmark::State& state) { MapViewFrame(state, Layout::city); },
                        "FloorBackgroundAndPixmaps/city", [](benchmark::State& state) { FloorBackgroundAndPixmaps(state, Layout::city); },
                        1.2, frameSetup)
    && interleaved::pair("MapViewFrame/allVisible", [](benchmark::State& state) { MapViewFrame(state, Layout::allVisible); },
                         "FloorBackgroundAndPixmaps/allVisible",
                         [](benchmark::State& state) { FloorBackgroundAndPixmaps(state, Layout::allVisible); }, 1.2, frameSetup)
    && interleaved::pair("ReplaceMarkerListAndDraw", ReplaceMarkerListAndDraw, "FrameAtSameCamera", FrameAtSameCamera, 0, frameSetup)
    && interleaved::pair("MapViewPanFivePoints", MapViewPanFivePoints, "FrameAtSameCamera/again", FrameAtSameCamera, 0, frameSetup);

} // namespace
