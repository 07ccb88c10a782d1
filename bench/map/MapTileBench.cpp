// Drawing one basemap tile (projecting, clipping and painting the built-in world map) beside
// the floor: painting the same already-projected paths with QPainter into the same image.
// Tiles are 256 points at device pixel ratio 2. Also a pan of 5 points over warm tiles, beside
// composing the same frame at an unchanged camera. Each figure and its floor run by turns.
#include "Interleaved.h"
#include "map/MapRenderer.h"
#include "map/Mercator.h"
#include "map/StyleLoader.h"
#include "map/TileRenderer.h"

#include <benchmark/benchmark.h>

namespace {

std::shared_ptr<const map::Style> style()
{
    static const auto loaded = std::make_shared<const map::Style>(*map::loadStyle(map::kBuiltinStyleAddress));
    return loaded;
}

const map::TileRenderer& renderer()
{
    static const map::TileRenderer tiles(style(), 256, 2);
    return tiles;
}

// The tiles measured: Europe at map zoom 2, the Baltic coast at zoom 6, St Petersburg at zoom 12.
map::TileId tile(int index)
{
    struct Place {
        map::LatLng coordinate;
        int level;
    };
    const Place places[] = {{{50, 10}, 3}, {{59.9, 29.5}, 7}, {{59.93, 30.25}, 13}};
    const auto& place = places[index];
    const QPointF unit = map::mercator::toUnit(place.coordinate) * double(1 << place.level);
    return {place.level, int(unit.x()), int(unit.y())};
}

QImage blankTile()
{
    QImage image(renderer().tilePixels(), renderer().tilePixels(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

void BasemapTile(benchmark::State& state, int index)
{
    const auto id = tile(index);
    for (auto _ : state) {
        QImage image = renderer().render(id);
        benchmark::DoNotOptimize(image);
    }
}

void FloorPaintProjectedPaths(benchmark::State& state, int index)
{
    const auto drawing = renderer().prepare(tile(index));
    for (auto _ : state) {
        QImage image = blankTile();
        {
            QPainter painter(&image);
            map::TileRenderer::paint(drawing, painter);
        }
        benchmark::DoNotOptimize(image);
    }
}

void composeWarm(benchmark::State& state, bool pan)
{
    map::MapRenderer map(style(), {.devicePixelRatio = 2});
    map::Transform transform({390, 844}, {.center = map::LatLng{59.93, 30.31}, .zoom = 12});
    QImage frame(780, 1688, QImage::Format_ARGB32_Premultiplied);
    frame.setDevicePixelRatio(2);
    // Warm every tile a pan back and forth can reach.
    for (int warm = 0; warm < 20; ++warm) {
        QPainter painter(&frame);
        for (const double offset : {-5.0, 0.0, 5.0}) {
            map::Transform moved = transform;
            moved.setCamera({.center = transform.coordinate(transform.centerPoint() + QPointF(offset, 0))});
            map.compose(painter, moved);
        }
        map.waitForIdle(std::chrono::seconds(30));
    }
    const qint64 before = map.renderedTileCount();
    double dx = 5;
    for (auto _ : state) {
        if (pan)
            dx = -dx;
        map::Transform moved = transform;
        moved.setCamera({.center = transform.coordinate(transform.centerPoint() + QPointF(dx, 0))});
        QPainter painter(&frame);
        benchmark::DoNotOptimize(map.compose(painter, moved));
    }
    map.waitForIdle(std::chrono::seconds(30));
    state.counters["tiles_rendered"] = double(map.renderedTileCount() - before);
}

void ComposeWarmPan(benchmark::State& state)
{
    composeWarm(state, true);
}

void ComposeSameCamera(benchmark::State& state)
{
    composeWarm(state, false);
}

const auto setup = [](benchmark::internal::Benchmark* b) { b->Unit(benchmark::kMillisecond); };
const bool paired
    = interleaved::pair("BasemapTile/0", [](benchmark::State& state) { BasemapTile(state, 0); }, "FloorPaintProjectedPaths/0",
                        [](benchmark::State& state) { FloorPaintProjectedPaths(state, 0); }, 0, setup)
    && interleaved::pair("BasemapTile/1", [](benchmark::State& state) { BasemapTile(state, 1); }, "FloorPaintProjectedPaths/1",
                         [](benchmark::State& state) { FloorPaintProjectedPaths(state, 1); }, 0, setup)
    && interleaved::pair("BasemapTile/2", [](benchmark::State& state) { BasemapTile(state, 2); }, "FloorPaintProjectedPaths/2",
                         [](benchmark::State& state) { FloorPaintProjectedPaths(state, 2); }, 0, setup)
    && interleaved::pair("ComposeWarmPan", ComposeWarmPan, "ComposeSameCamera", ComposeSameCamera, 0, setup);

} // namespace
