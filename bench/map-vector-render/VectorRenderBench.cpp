// The vector map's drawing, each figure beside its floor, by turns (Interleaved.h):
// - drawing a real city tile (San Francisco at zoom 15 from the public fixture suite, in a street
//   style of its schema: land use, water, roads by class, buildings, road and place names) into
//   a 512-pixel image, from the decoded tile: filters, paint, projection, clipping, labels; beside
//   QPainter drawing the same paths already projected (the drawing's own items);
// - a pan frame of a phone-sized map view (390 x 844 points at ratio 2) over the sample backend's
//   vector style (its tiles served in-process) with 10,000 markers, tiles drawn once and reused;
//   beside the marker floor (the same images drawn with QPainter at the same points) plus a blit of
//   the same map picture.
#include "Interleaved.h"

#include "map/MapView.h"
#include "map/TileRenderer.h"
#include "map/VectorTile.h"
#include "samplebackend/Server.h"
#include "samplebackend/VectorMapRoutes.h"

#include <QCoreApplication>
#include <QFile>
#include <QPainter>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QThread>

#include <benchmark/benchmark.h>

#include <thread>
#include <unordered_map>

namespace {

// --- a city tile ---

const map::TileId kCityTile{15, 5238, 12666};

// Decodes the San Francisco fixture tile once and keeps it for the process. A missing file or a
// failed decode yields null, and the benchmarks below check for that before drawing anything.
std::shared_ptr<const map::VectorTile> cityTile()
{
    // The lambda runs once, on the first call, so a null result is also kept and the file is not
    // read again.
    static const std::shared_ptr<const map::VectorTile> tile = []() -> std::shared_ptr<const map::VectorTile> {
        QFile file(QStringLiteral(YM_MVT_FIXTURES_DIR "/real-world/sanfrancisco/15-5238-12666.mvt"));
        if (!file.open(QIODevice::ReadOnly))
            return nullptr;
        // The decoded tile is moved into a shared pointer, so every VectorTileData built later
        // shares this one tile.
        auto decoded = map::decodeVectorTile(file.readAll());
        return decoded ? std::make_shared<const map::VectorTile>(std::move(*decoded)) : nullptr;
    }();
    return tile;
}

// A street style over the tile's schema (Mapbox Streets v7).
std::shared_ptr<const map::Style> streetStyle()
{
    // Parsed once, on the first call. The only source is named city, the same key cityData uses,
    // so every layer's source-layer resolves to the fixture tile handed to the renderer. As a
    // worked number, at zoom 15 the exponential base-1.5 casing width for a motorway is 1 + 23 ×
    // (1.5³ − 1) / (1.5⁶ − 1), about 6.3.
    static const std::shared_ptr<const map::Style> style = [] {
        const auto parsed = map::Style::parse(R"({"version": 8,
          "sources": {"city": {"type": "vector", "tiles": ["https://tiles.invalid/{z}/{x}/{y}.pbf"]}},
          "layers": [
            {"id": "background", "type": "background", "paint": {"background-color": "#f8f4f0"}},
            {"id": "park", "type": "fill", "source": "city", "source-layer": "landuse",
             "filter": ["in", ["get", "class"], ["literal", ["park", "grass", "pitch", "cemetery", "wood"]]],
             "paint": {"fill-color": "#d8e8c8"}},
            {"id": "landuse", "type": "fill", "source": "city", "source-layer": "landuse",
             "filter": ["in", ["get", "class"], ["literal", ["school", "hospital", "parking", "industrial"]]],
             "paint": {"fill-color": ["match", ["get", "class"], "parking", "#eeeeee", "hospital", "#f8e0e0", "#f0e8d8"]}},
            {"id": "water", "type": "fill", "source": "city", "source-layer": "water", "paint": {"fill-color": "#bfd9f2"}},
            {"id": "building", "type": "fill", "source": "city", "source-layer": "building", "minzoom": 13,
             "paint": {"fill-color": "#e6ddd5", "fill-outline-color": "#d6cdc5"}},
            {"id": "road-casing", "type": "line", "source": "city", "source-layer": "road",
             "layout": {"line-cap": "round", "line-join": "round"},
             "paint": {"line-color": "#d0c8c0", "line-width": ["interpolate", ["exponential", 1.5], ["zoom"], 12, 1,
                       18, ["match", ["get", "class"], ["motorway", "trunk", "primary"], 24, "secondary", 18, 12]]}},
            {"id": "road", "type": "line", "source": "city", "source-layer": "road",
             "layout": {"line-cap": "round", "line-join": "round"},
             "paint": {"line-color": ["match", ["get", "class"], ["motorway", "trunk"], "#f8c870", "primary", "#fde293", "#ffffff"],
                       "line-width": ["interpolate", ["exponential", 1.5], ["zoom"], 12, 0.5,
                       18, ["match", ["get", "class"], ["motorway", "trunk", "primary"], 20, "secondary", 15, 10]]}},
            {"id": "path", "type": "line", "source": "city", "source-layer": "road",
             "filter": ["==", ["get", "class"], "path"],
             "paint": {"line-color": "#c0b0a0", "line-width": 1, "line-dasharray": [2, 1]}},
            {"id": "road-label", "type": "symbol", "source": "city", "source-layer": "road_label",
             "layout": {"text-field": "{name}", "symbol-placement": "line", "text-size": 12, "text-font": ["Noto Sans Regular"]},
             "paint": {"text-color": "#555555", "text-halo-color": "#ffffff", "text-halo-width": 1.5}},
            {"id": "place-label", "type": "symbol", "source": "city", "source-layer": "place_label",
             "layout": {"text-field": ["coalesce", ["get", "name_en"], ["get", "name"]], "text-size": 14,
                        "text-font": ["Noto Sans Bold"]},
             "paint": {"text-color": "#333344", "text-halo-color": "#ffffff", "text-halo-width": 1.5}}
          ]})");
        return std::make_shared<const map::Style>(*parsed);
    }();
    return style;
}

// Both DrawCityTile and its floor use this same renderer, so the floor paints exactly the items
// this renderer prepares.
const map::TileRenderer& cityRenderer()
{
    static const map::TileRenderer renderer(streetStyle(), 512, 1);
    return renderer;
}

// Rebuilt on each call, but it only copies the shared pointer from cityTile, not the tile itself.
map::VectorTileSet cityData()
{
    return {{QStringLiteral("city"), map::VectorTileData{kCityTile, cityTile()}}};
}

void DrawCityTile(benchmark::State& state)
{
    // Without the fixture the benchmark reports the error and stops, rather than measuring an
    // empty tile.
    if (!cityTile()) {
        state.SkipWithError("the fixture suite is not installed (scripts/fixtures.sh)");
        return;
    }
    const auto data = cityData();
    std::size_t items = 0;
    // Each iteration times the whole render from decoded data to a new image: filters, paint,
    // projection, clipping and labels.
    for (auto _ : state) {
        const QImage image = cityRenderer().render(kCityTile, data);
        benchmark::DoNotOptimize(image.constBits());
    }
    // Runs after the timed loop, so preparing the drawing here only feeds the counters and adds
    // nothing to the figure.
    const auto drawing = cityRenderer().prepare(kCityTile, data);
    items = drawing.items.size();
    state.counters["paths"] = double(items);
    state.counters["labels"] = double(drawing.labels.size());
}

void FloorPaintProjectedPaths(benchmark::State& state)
{
    if (!cityTile()) {
        state.SkipWithError("the fixture suite is not installed (scripts/fixtures.sh)");
        return;
    }
    // The floor prepares the drawing once, outside the timing. It then clears the labels, so each
    // iteration paints only the already projected paths with their own pens and brushes.
    auto drawing = cityRenderer().prepare(kCityTile, cityData());
    drawing.labels.clear();
    for (auto _ : state) {
        // A new transparent image each iteration, matching render, which also produces a fresh
        // image every time.
        QImage image(512, 512, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing, true);
        for (const auto& item : drawing.items) {
            painter.setPen(item.pen);
            painter.setBrush(item.brush);
            painter.drawPath(item.path);
        }
        // Ending the painter before DoNotOptimize ensures the painting has finished on the image
        // whose bits are used.
        painter.end();
        benchmark::DoNotOptimize(image.constBits());
    }
}

// --- a pan frame over vector tiles with 10,000 markers ---

constexpr int kMarkers = 10000;
// Marker i uses image i % 100, so marker 250 gets image 50, and 10,000 markers share only 100
// bitmaps.
constexpr int kDistinctImages = 100;
const map::LatLng kCity{59.93, 30.31};
const QSize kViewSize(390, 844);

const std::vector<kit::Image>& markerImages()
{
    // Each image is 38 × 38 pixels at ratio 2, that is 19 × 19 points; the floor's 9.5 offset and
    // 19-point rectangle rely on this size. The hue is i * 359 / 100 in integers, so image 50 gets
    // hue 179.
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

std::vector<map::PointAnnotation> markers()
{
    // The fixed seed makes every call return the same markers. PanScene and the floor each call
    // markers() on their own and still place identical points, scattered ±0.3° in latitude and
    // ±0.4° in longitude around kCity.
    QRandomGenerator random(12);
    std::vector<map::PointAnnotation> list(kMarkers);
    for (int i = 0; i < kMarkers; ++i) {
        list[i].id = QString::number(i);
        list[i].coordinate = {kCity.latitude + (random.generateDouble() - 0.5) * 0.6,
                              kCity.longitude + (random.generateDouble() - 0.5) * 0.8};
        list[i].imageName = QStringLiteral("photo-%1").arg(i % kDistinctImages);
        list[i].image = markerImages()[i % kDistinctImages];
    }
    return list;
}

QImage frameImage()
{
    // 780 × 1688 pixels; at ratio 2 this is the 390 × 844-point view.
    QImage frame(kViewSize * 2, QImage::Format_ARGB32_Premultiplied);
    frame.setDevicePixelRatio(2);
    return frame;
}

// The sample backend's vector map, served on a thread of its own for the process.
struct VectorServer {
    // The serving thread starts only when bind returns a positive value. Otherwise there is no
    // thread, and the destructor's joinable check skips the join.
    VectorServer()
    {
        samplebackend::registerVectorMapRoutes(server);
        if (server.bind(0) > 0)
            thread = std::thread([this] { server.run(); });
    }
    // The server is stopped before the join so that run can return and the join does not wait
    // forever.
    ~VectorServer()
    {
        server.stop();
        if (thread.joinable())
            thread.join();
    }
    samplebackend::Server server;
    std::thread thread;
};

VectorServer& vectorServer()
{
    // Built on first use and kept for the process, so the served tiles stay reachable for every
    // benchmark that uses the scene.
    static VectorServer running;
    return running;
}

// A map view at zoom 10 over the city with the markers, every tile of the pan drawn.
struct PanScene {
    // The scene warms up at dx −5, +5 and then 0. This way the tiles for both pan positions are
    // drawn before any timing, and the view ends at the centre that start records.
    PanScene()
        : view({.styleAddress = QString::fromStdString(vectorServer().server.baseUrl()) + QStringLiteral("/map/vector/style.json"),
                .camera = {.center = kCity, .zoom = 10}})
    {
        view.resize(kViewSize);
        manager = view.makePointAnnotationManager(QStringLiteral("photos"));
        manager->setAnnotations(markers());
        start = view.transform();
        for (const double dx : {-5.0, 5.0, 0.0}) {
            view.setCamera({.center = start.coordinate(start.centerPoint() + QPointF(dx, 0))});
            warm();
        }
    }

    void draw() { view.render(&frame, {}, {}, QWidget::DrawChildren); }

    // Each attempt draws, sleeps 5 ms and processes events so the server's replies can arrive. It
    // returns only after more than 40 attempts with a complete frame and at least one tile drawn,
    // and otherwise gives up silently after 1000 attempts.
    void warm()
    {
        // Until the style, its TileJSON document and every tile have come and been drawn.
        for (int attempt = 0; attempt < 1000; ++attempt) {
            draw();
            QThread::msleep(5);
            QCoreApplication::processEvents();
            if (view.lastFrameComplete() && view.renderedTileCount() > 0 && attempt > 40)
                return;
        }
    }

    map::MapView view;
    std::shared_ptr<map::PointAnnotationManager> manager;
    map::Transform start;
    QImage frame = frameImage();
};

PanScene& panScene()
{
    // Test mode is switched on before the static scene is first built, so the view is constructed
    // under QStandardPaths' test locations.
    QStandardPaths::setTestModeEnabled(true);
    static PanScene scene;
    return scene;
}

// dx flips on each iteration, so the camera alternates between −5 and +5 points from start; both
// positions were warmed. tiles_rendered therefore counts only tiles drawn anew during the timed
// loop.
void PanFrameOverVectorTiles(benchmark::State& state)
{
    PanScene& scene = panScene();
    const qint64 before = scene.view.renderedTileCount();
    double dx = 5;
    for (auto _ : state) {
        dx = -dx;
        scene.view.setCamera({.center = scene.start.coordinate(scene.start.centerPoint() + QPointF(dx, 0))});
        scene.draw();
        benchmark::DoNotOptimize(scene.frame.constBits());
    }
    state.counters["tiles_rendered"] = double(scene.view.renderedTileCount() - before);
}

void FloorMarkersOverAMapBlit(benchmark::State& state)
{
    PanScene& scene = panScene();
    // The same map picture, without markers.
    static const QImage picture = [&] {
        scene.manager->setAnnotations({});
        scene.view.setCamera({.center = scene.start.center()});
        scene.draw();
        QImage copy = scene.frame.copy();
        scene.manager->setAnnotations(markers());
        scene.draw();
        return copy;
    }();
    // A separate transform with the view's size and camera projects the markers, so the floor's
    // points match the view's without asking the view.
    const map::Transform transform(QSizeF(kViewSize), {.center = kCity, .zoom = 10});
    std::unordered_map<qint64, QPixmap> pixmaps;
    // Pixmaps are keyed by each bitmap's cacheKey. Markers carry copies of these same images, so
    // at() finds each marker's pixmap by that key.
    for (const auto& image : markerImages()) {
        QPixmap pixmap = QPixmap::fromImage(image.displayBitmap());
        pixmap.setDevicePixelRatio(2);
        pixmaps.emplace(image.bitmap().cacheKey(), pixmap);
    }
    std::vector<std::pair<QPointF, const QPixmap*>> placed;
    for (const auto& marker : markers())
        placed.emplace_back(transform.viewPoint(marker.coordinate), &pixmaps.at(marker.image.bitmap().cacheKey()));
    QImage frame = frameImage();
    const QRectF view(QPointF(0, 0), QSizeF(kViewSize));
    for (auto _ : state) {
        QPainter painter(&frame);
        painter.drawImage(QPointF(0, 0), picture);
        for (const auto& [point, pixmap] : placed) {
            // The 19-point image is centred on its point. Markers whose rectangle falls wholly
            // outside the view are skipped, so only those that can show are drawn.
            const QPointF topLeft = point - QPointF(9.5, 9.5);
            if (view.intersects(QRectF(topLeft, QSizeF(19, 19))))
                painter.drawPixmap(topLeft, *pixmap);
        }
        painter.end();
        benchmark::DoNotOptimize(frame.constBits());
    }
}

// Milliseconds with at least 0.3 s per run, measured in wall-clock time so work done on other
// threads during a frame is counted.
const auto kUnit = [](benchmark::internal::Benchmark* b) { b->Unit(benchmark::kMillisecond)->MinTime(0.3)->UseRealTime(); };

const bool tilePair = interleaved::pair("DrawCityTile", DrawCityTile, "FloorPaintProjectedPaths", FloorPaintProjectedPaths,
                                        0, kUnit);
const bool panPair = interleaved::pair("PanFrameOverVectorTiles", PanFrameOverVectorTiles, "FloorMarkersOverAMapBlit",
                                       FloorMarkersOverAMapBlit, 1.2, kUnit);

} // namespace
