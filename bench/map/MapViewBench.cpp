// A full frame of a phone-sized map view (390 x 844 points at device pixel ratio 2) with
// 10,000 photo markers of 100 distinct images over St Petersburg, at zoom 12 (most of them
// in view) and zoom 3 (all of them on one spot), tiles warm; beside the floor: a bare
// QPainter loop drawing the same images, converted to pixmaps once per distinct image, at
// the same points, skipping those outside the view. Also replacing the list of 10,000
// markers, and a pan of 5 points over warm tiles (which must render no tile).
#include "FloorReporter.h"
#include "map/MapView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPainter>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QThread>

#include <benchmark/benchmark.h>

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

// Markers spread over the city, about 0.1 degrees each way (most inside the view at zoom 12).
std::vector<map::PointAnnotation> markers()
{
    QRandomGenerator random(12);
    std::vector<map::PointAnnotation> list(kMarkers);
    for (int i = 0; i < kMarkers; ++i) {
        list[i].id = QString::number(i);
        list[i].coordinate = {kCity.latitude + (random.generateDouble() - 0.5) * 0.07,
                              kCity.longitude + (random.generateDouble() - 0.5) * 0.08};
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

// A map view over the city with the markers, its tiles drawn.
struct Scene {
    explicit Scene(double zoom)
        : view({.camera = {.center = kCity, .zoom = zoom}})
    {
        view.resize(390, 844);
        manager = view.makePointAnnotationManager(QStringLiteral("photos"));
        manager->setAnnotations(markers());
        warm();
    }

    // The map covers the whole frame: no window background under it.
    void draw() { view.render(&frame, {}, {}, QWidget::DrawChildren); }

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
};

void MapViewFrame(benchmark::State& state, double zoom)
{
    QStandardPaths::setTestModeEnabled(true);
    Scene scene(zoom);
    qint64 drawn = 0;
    const QRectF view(0, 0, 390, 844);
    for (const auto& marker : scene.manager->annotations())
        drawn += view.contains(scene.view.transform().viewPoint(marker.coordinate)) ? 1 : 0;
    for (auto _ : state) {
        scene.draw();
        benchmark::DoNotOptimize(scene.frame.constBits());
    }
    state.counters["markers_in_view"] = double(drawn);
}

// The same frame without markers: what the frame costs besides the annotations.
void MapViewFrameWithoutMarkers(benchmark::State& state, double zoom)
{
    QStandardPaths::setTestModeEnabled(true);
    Scene scene(zoom);
    scene.manager->setAnnotations({});
    for (auto _ : state) {
        scene.draw();
        benchmark::DoNotOptimize(scene.frame.constBits());
    }
}

void FloorDrawMarkerPixmaps(benchmark::State& state, double zoom)
{
    const map::Transform transform({390, 844}, {.center = kCity, .zoom = zoom});
    std::unordered_map<qint64, QPixmap> pixmaps;
    for (const auto& image : markerImages()) {
        QPixmap pixmap = QPixmap::fromImage(image.displayBitmap());
        pixmap.setDevicePixelRatio(2);
        pixmaps.emplace(image.bitmap().cacheKey(), pixmap);
    }
    struct Placed {
        QPointF point;
        const QPixmap* pixmap;
    };
    std::vector<Placed> placed;
    for (const auto& marker : markers())
        placed.push_back({transform.viewPoint(marker.coordinate), &pixmaps.at(marker.image.bitmap().cacheKey())});
    QImage frame = frameImage();
    const QRectF view(0, 0, 390, 844);
    for (auto _ : state) {
        QPainter painter(&frame);
        for (const auto& marker : placed) {
            const QPointF topLeft = marker.point - QPointF(9.5, 9.5);
            if (!view.intersects(QRectF(topLeft, QSizeF(19, 19))))
                continue;
            painter.drawPixmap(topLeft, *marker.pixmap);
        }
        painter.end();
        benchmark::DoNotOptimize(frame.constBits());
    }
}

void ReplaceMarkerList(benchmark::State& state)
{
    QStandardPaths::setTestModeEnabled(true);
    map::MapView view;
    auto manager = view.makePointAnnotationManager();
    const auto list = markers();
    for (auto _ : state) {
        state.PauseTiming();
        auto copy = list;
        state.ResumeTiming();
        manager->setAnnotations(std::move(copy));
    }
    QCoreApplication::processEvents();
}

void MapViewPanFivePoints(benchmark::State& state)
{
    QStandardPaths::setTestModeEnabled(true);
    Scene scene(12);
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

// Names without arguments, so that each zoom has a figure of its own in the floor report.
BENCHMARK_CAPTURE(MapViewFrame, zoom12, 12)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(MapViewFrame, zoom3, 3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(MapViewFrameWithoutMarkers, zoom12, 12)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(MapViewFrameWithoutMarkers, zoom3, 3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(FloorDrawMarkerPixmaps, zoom12, 12)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(FloorDrawMarkerPixmaps, zoom3, 3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(ReplaceMarkerList)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(MapViewPanFivePoints)->Unit(benchmark::kMillisecond)->UseRealTime();

const bool compared = FloorReporter::compare("MapViewFrame/zoom12", "FloorDrawMarkerPixmaps/zoom12", 1.2)
    && FloorReporter::compare("MapViewFrame/zoom3", "FloorDrawMarkerPixmaps/zoom3", 1.2);

} // namespace
