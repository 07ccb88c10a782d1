/*
 * Tests the map tile renderer and the tile cache. The renderer tests use locate to turn a
 * coordinate into a tile id and a pixel inside that tile. They then either sample colours of the
 * rendered image against the builtin style's land and sea colours, or inspect the items of a
 * prepared drawing. The cache tests fill a byte-bounded cache with equal-sized images and check
 * least-recently-used eviction, the protection of visible tiles, consistency under threads, and
 * how evicted bytes reach a TrimCounter. Those cache tests depend on the exact order of inserts,
 * finds and view changes, because every count follows from that sequence.
 */
#include "MapTestSupport.h"
#include "TestSupport.h"
#include "TrimCounter.h"

#include "map/Mercator.h"
#include "map/TileCache.h"
#include "map/TileRenderer.h"

#include <QDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <thread>

using map::LatLng;
using map::TileId;

namespace {

// The tile of `level` holding the coordinate, and the coordinate's pixel in it.
std::pair<TileId, QPoint> locate(const LatLng& coordinate, int level, int tilePixels)
{
    // Scaling the unit-square position by 2^level gives tile units: the integer part is the tile
    // and the fraction, times tilePixels, is the pixel. For example, unit (0.75, 0.5) at level 1
    // becomes (1.5, 1.0), which is tile {1, 1, 1} and pixel (128, 0) at 256 pixels.
    const QPointF unit = map::mercator::toUnit(coordinate) * double(1 << level);
    const TileId tile{level, int(unit.x()), int(unit.y())};
    return {tile, QPoint(int((unit.x() - tile.x) * tilePixels), int((unit.y() - tile.y) * tilePixels))};
}

} // namespace

TEST(TileRenderingTest, LandIsLandAndSeaIsSea)
{
    struct Row {
        const char* name;
        LatLng coordinate;
        int level;
        QColor expected;
    };
    // The Caspian row is sea inside a land polygon, so it only passes if interior rings are cut
    // out of the land fill.
    const Row rows[] = {
        {"Moscow", {55.75, 37.6}, 4, maptest::kLand},
        {"Algerian Sahara", {27, 2}, 2, maptest::kLand},
        {"middle of Australia", {-25, 134}, 6, maptest::kLand},
        {"North Atlantic", {30, -40}, 3, maptest::kSea},
        {"Pacific by the antimeridian", {0, -179.5}, 5, maptest::kSea},
        {"Caspian Sea, a hole in the land", {41.5, 51}, 5, maptest::kSea},
        {"Uganda", {1.5, 32.5}, 7, maptest::kLand},
    };
    // Each row is rendered at device pixel ratios 1 and 2, so land and sea must land on the same
    // spots whatever the ratio.
    for (const qreal ratio : {1.0, 2.0}) {
        const map::TileRenderer renderer(maptest::builtinStyle(), 256, ratio);
        for (const auto& row : rows) {
            // The pixel is located with tilePixels() and not a fixed 256, so the sample hits the
            // coordinate at both ratios.
            const auto [tile, pixel] = locate(row.coordinate, row.level, renderer.tilePixels());
            const QImage image = renderer.render(tile);
            ASSERT_EQ(image.width(), renderer.tilePixels()) << row.name;
            EXPECT_EQ(image.devicePixelRatio(), ratio);
            const QColor colour = image.pixelColor(pixel);
            EXPECT_TRUE(maptest::near(colour, row.expected))
                << row.name << " at ratio " << ratio << ": " << maptest::describe(colour);
        }
    }
}

// A 256-point tile at level z covers what a 512-point tile covers at z − 1, so the small
// renderer's style zoom is one less than the tile level: 1 gives 0 and 13 gives 12. The 512-point
// renderer keeps the level unchanged.
TEST(TileRenderingTest, StyleZoomMatchesTheMapZoomOfATile)
{
    const map::TileRenderer small(maptest::builtinStyle(), 256);
    const map::TileRenderer large(maptest::builtinStyle(), 512);
    EXPECT_EQ(small.styleZoom(1), 0);
    EXPECT_EQ(small.styleZoom(13), 12);
    EXPECT_EQ(large.styleZoom(12), 12);
}

TEST(TileRenderingTest, FarFromAnyLandOnlyTheBackgroundIsDrawn)
{
    const map::TileRenderer renderer(maptest::builtinStyle(), 256);
    // The point lies in the open South Pacific at level 12. Only the tile is needed here, so the
    // pixel is discarded to silence the unused-variable warning.
    const auto [tile, pixel] = locate({-40, -120}, 12, 256);
    (void)pixel;
    const auto drawing = renderer.prepare(tile);
    // No land geometry reaches this tile, so the drawing must hold the background alone and
    // nothing else.
    ASSERT_EQ(drawing.items.size(), 1u);
    EXPECT_EQ(drawing.items[0].brush.color(), maptest::kSea);
}

TEST(TileRenderingTest, DeepZoomClipsGeometryToTheTile)
{
    // At level 22 the world is a billion pixels wide: the land of St Petersburg must still
    // come out as a clean tile, not as overflowing coordinates.
    const map::TileRenderer renderer(maptest::builtinStyle(), 256);
    const auto [tile, pixel] = locate({59.93, 30.36}, 22, 256);
    const QImage image = renderer.render(tile);
    EXPECT_TRUE(maptest::near(image.pixelColor(pixel), maptest::kLand)) << maptest::describe(image.pixelColor(pixel));
    // Every prepared path must stay horizontally within 64 points of the 256-point tile. At level
    // 22 the unclipped coordinates would be around a billion.
    for (const auto& item : renderer.prepare(tile).items) {
        const QRectF bounds = item.path.boundingRect();
        EXPECT_GE(bounds.left(), -64);
        EXPECT_LE(bounds.right(), 256 + 64);
    }
}

// The reference renderer gets feature copies whose stretch bounds all match every tile, so it can
// skip nothing. The fast renderer keeps the real bounds, and the two images must agree pixel for
// pixel within a tolerance of 2.
TEST(TileRenderingTest, SkippingFarStretchesChangesNoPixel)
{
    // The same style over copies of the data whose stretches all count as near the tile.
    auto everything = std::make_shared<map::Style>(*maptest::builtinStyle());
    // Copying the Style still shares each source's feature collection through its shared pointer.
    // Each collection is therefore deep-copied before its bounds are overwritten, which keeps the
    // builtin style's data unchanged for the fast renderer.
    for (auto& [id, source] : everything->sources) {
        auto copy = std::make_shared<map::FeatureCollection>(*source.features);
        for (auto& feature : copy->features) {
            for (auto& stretches : feature.stretchBounds)
                std::ranges::fill(stretches, QRectF(-10, -10, 20, 20));
        }
        source.features = copy;
    }
    const map::TileRenderer fast(maptest::builtinStyle(), 256, 2);
    const map::TileRenderer reference(everything, 256, 2);
    struct Row {
        const char* name;
        LatLng coordinate;
        int level;
    };
    const Row rows[] = {
        {"Gulf of Finland", {60.0, 29.0}, 10},
        {"Norwegian fjords", {61.0, 5.5}, 8},
        {"Chukotka across the antimeridian", {66.0, -179.0}, 6},
        {"Antarctic coast", {-70.0, 0.0}, 5},
        {"Bosporus", {41.1, 29.05}, 12},
    };
    for (const auto& row : rows) {
        // Only the tile id is used, so the 512 passed to locate does not affect the comparison.
        const TileId tile = locate(row.coordinate, row.level, 512).first;
        const QImage a = fast.render(tile);
        const QImage b = reference.render(tile);
        int differing = 0;
        for (int y = 0; y < a.height(); ++y) {
            for (int x = 0; x < a.width(); ++x)
                differing += !maptest::near(a.pixelColor(x, y), b.pixelColor(x, y), 2);
        }
        EXPECT_EQ(differing, 0) << row.name;
    }
}

// The features are arranged so that each paint rule can be seen. The filter drops class "c". The
// match paints "a" red and anything else blue. The line width doubles "lanes", giving 8 and 2. The
// symbol layer must add nothing.
TEST(TileRenderingTest, DrawsCirclesAndPaintThatDependsOnTheFeature)
{
    const auto style = map::Style::parse(R"({"version":8,
        "sources":{"g":{"type":"geojson","data":{"type":"FeatureCollection","features":[
            {"type":"Feature","properties":{"class":"a"},"geometry":{"type":"Point","coordinates":[0,0]}},
            {"type":"Feature","properties":{"class":"b"},"geometry":{"type":"Point","coordinates":[90,0]}},
            {"type":"Feature","properties":{"class":"c"},"geometry":{"type":"Point","coordinates":[-90,0]}},
            {"type":"Feature","properties":{"lanes":4},"geometry":{"type":"LineString","coordinates":[[-170,60],[170,60]]}},
            {"type":"Feature","properties":{"lanes":1},"geometry":{"type":"LineString","coordinates":[[-170,-60],[170,-60]]}}]}}},
        "layers":[{"id":"bg","type":"background","paint":{"background-color":"#ffffff"}},
                  {"id":"dots","type":"circle","source":"g","filter":["!=",["get","class"],"c"],
                   "paint":{"circle-radius":10,"circle-color":["match",["get","class"],"a","#ff0000","#0000ff"],
                            "circle-stroke-width":3,"circle-stroke-color":"#00ff00"}},
                  {"id":"roads","type":"line","source":"g","layout":{"line-cap":"butt","line-join":"miter"},
                   "paint":{"line-width":["*",2,["get","lanes"]],"line-dasharray":[2,1],"line-color":"#000000"}},
                  {"id":"labels","type":"symbol","source":"g","layout":{"text-field":"{class}"}}]})");
    ASSERT_TRUE(style.has_value());
    ASSERT_TRUE(style->warnings.isEmpty()) << style->warnings.join("; ").toStdString();
    // One 512-point tile shows the world at zoom 0.
    const map::TileRenderer renderer(std::make_shared<const map::Style>(*style), 512);
    // The expected items are, in order: the background, red circles, blue circles, the 4-lane line
    // and the 1-lane line. That is why the widths 8 and 2 are read at indices 3 and 4.
    const auto drawing = renderer.prepare({0, 0, 0});
    // The background, two looks of circles, two widths of line; no labels.
    ASSERT_EQ(drawing.items.size(), 5u);
    EXPECT_EQ(drawing.items[3].pen.widthF(), 8);
    EXPECT_EQ(drawing.items[4].pen.widthF(), 2);
    // line-cap "butt" maps to Qt::FlatCap and line-join "miter" to Qt::MiterJoin. The dash array
    // [2,1] is passed through unchanged as the pen's dash pattern.
    EXPECT_EQ(drawing.items[3].pen.capStyle(), Qt::FlatCap);
    EXPECT_EQ(drawing.items[3].pen.joinStyle(), Qt::MiterJoin);
    EXPECT_EQ(drawing.items[3].pen.dashPattern(), (QList<qreal>{2, 1}));

    const QImage image = renderer.render({0, 0, 0});
    // The image is saved to the test output directory for inspection, and the test stops if saving
    // fails.
    ASSERT_TRUE(image.save(QDir(testsupport::outputDir()).filePath("tile-circles-and-feature-paint.png")));
    // This samples the equator at a longitude, using the same 512-point zoom-0 tile that was
    // rendered.
    const auto seen = [&](double longitude) { return image.pixelColor(locate({0, longitude}, 0, 512).second); };
    EXPECT_TRUE(maptest::near(seen(0), QColor(255, 0, 0))) << maptest::describe(seen(0));
    EXPECT_TRUE(maptest::near(seen(90), QColor(0, 0, 255))) << maptest::describe(seen(90));
    EXPECT_TRUE(maptest::near(seen(-90), Qt::white)) << "filtered out: " << maptest::describe(seen(-90));
    // The stroke lies outside the radius.
    const QPoint centre = locate({0, 0}, 0, 512).second;
    // With radius 10 and stroke width 3, the ring covers 10 to 13 points from the centre: 11
    // points out is green and 16 points out is background white.
    EXPECT_TRUE(maptest::near(image.pixelColor(centre + QPoint(11, 0)), QColor(0, 255, 0)))
        << maptest::describe(image.pixelColor(centre + QPoint(11, 0)));
    EXPECT_TRUE(maptest::near(image.pixelColor(centre + QPoint(16, 0)), Qt::white));
}

TEST(TileCacheTest, StaysWithinItsBytesAndDropsTheLeastRecentlyUsed)
{
    // 64 × 64 pixels at 4 bytes each is 16384 bytes, so the bound holds exactly three tiles.
    QImage tile(64, 64, QImage::Format_ARGB32_Premultiplied); // 16 KiB
    map::TileCache cache(3 * tile.sizeInBytes());
    cache.insert({1, 0, 0}, tile);
    cache.insert({1, 1, 0}, tile);
    cache.insert({1, 0, 1}, tile);
    EXPECT_TRUE(cache.find({1, 0, 0}).has_value()); // now the most recently used
    // The fourth tile exceeds the bound. The find above made {1,0,0} the most recent, so {1,1,0},
    // the oldest untouched tile, is the one evicted.
    cache.insert({1, 1, 1}, tile);
    EXPECT_EQ(cache.count(), 3);
    EXPECT_EQ(cache.totalBytes(), 3 * tile.sizeInBytes());
    EXPECT_FALSE(cache.contains({1, 1, 0}));
    EXPECT_TRUE(cache.contains({1, 0, 0}));

    cache.insert({1, 0, 0}, tile); // replacing keeps the count
    EXPECT_EQ(cache.count(), 3);

    // 256 × 256 × 4 bytes is 256 KiB, far above the 48 KiB bound, so this image is not kept.
    QImage huge(256, 256, QImage::Format_ARGB32_Premultiplied);
    cache.insert({2, 0, 0}, huge);
    EXPECT_FALSE(cache.contains({2, 0, 0}));
    EXPECT_LE(cache.totalBytes(), cache.maxBytes());

    cache.clear();
    EXPECT_EQ(cache.count(), 0);
    EXPECT_EQ(cache.totalBytes(), 0);
}

TEST(TileCacheTest, NeverDropsATileOfTheView)
{
    // Each tile is 1024 bytes and the bound is two tiles, yet all three view tiles must stay.
    QImage tile(16, 16, QImage::Format_ARGB32_Premultiplied);
    map::TileCache cache(2 * tile.sizeInBytes());
    const TileId view[] = {{3, 0, 0}, {3, 1, 0}, {3, 0, 1}};
    cache.setVisible(view);
    for (const TileId& id : view)
        cache.insert(id, tile);
    EXPECT_EQ(cache.count(), 3) << "the view's tiles stay, over the bound";
    // Visible tiles cannot be evicted, so the new out-of-view tile is the only candidate and is
    // dropped at once.
    cache.insert({3, 5, 5}, tile);
    EXPECT_FALSE(cache.contains({3, 5, 5})) << "a tile out of view goes first";
    for (const TileId& id : view)
        EXPECT_TRUE(cache.contains(id));

    // The view moves on: the old tiles may go, the least recently used first.
    ASSERT_TRUE(cache.find({3, 0, 0}));
    // Moving the view makes the old tiles evictable while the cache is over its bound. The find
    // refreshed {3,0,0}, so {3,1,0}, now the least recent, is dropped and the count falls to 2.
    const TileId next[] = {{3, 7, 7}};
    cache.setVisible(next);
    EXPECT_EQ(cache.count(), 2);
    EXPECT_TRUE(cache.contains({3, 0, 0}));
    EXPECT_TRUE(cache.contains({3, 0, 1}));

    // A new bound applies at once, the view's tiles aside.
    cache.setMaxBytes(4 * tile.sizeInBytes());
    cache.insert({3, 7, 7}, tile);
    cache.insert({3, 6, 6}, tile);
    EXPECT_EQ(cache.count(), 4);
    // Half a tile's bound leaves room for nothing, so every tile except the visible {3,7,7} is
    // evicted.
    cache.setMaxBytes(tile.sizeInBytes() / 2);
    EXPECT_EQ(cache.count(), 1);
    EXPECT_TRUE(cache.contains({3, 7, 7}));
}

TEST(TileCacheTest, ThreadsInsertingAndReadingAtOnceKeepItConsistent)
{
    QImage tile(32, 32, QImage::Format_ARGB32_Premultiplied);
    map::TileCache cache(50 * tile.sizeInBytes());
    std::vector<std::thread> threads;
    // Four threads each do 5000 operations: a find on every third step and an insert otherwise.
    // The y coordinate is the thread index, so the id sets never overlap. The 480 distinct ids are
    // far above the 50-tile bound, which forces evictions to run alongside reads.
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 5000; ++i) {
                const TileId id{8, (i * 7 + t) % 120, t};
                if (i % 3 == 0) {
                    const auto image = cache.find(id);
                    EXPECT_TRUE(!image || image->width() == 32);
                } else {
                    cache.insert(id, tile);
                }
            }
        });
    }
    for (auto& thread : threads)
        thread.join();
    EXPECT_LE(cache.totalBytes(), cache.maxBytes());
    // If the byte total and the count were updated under different locks or orders, they could
    // drift apart. This equality catches that drift.
    EXPECT_EQ(cache.totalBytes(), cache.count() * tile.sizeInBytes());
}

TEST(TileCacheTest, EvictionsUnderItsBoundGiveMemoryBackAtMostOncePerInterval)
{
    using namespace std::chrono_literals;
    QImage tile(64, 64, QImage::Format_ARGB32_Premultiplied);
    const qint64 tileBytes = tile.sizeInBytes();
    map::TileCache cache(10 * tileBytes);
    int next = 0;
    const auto insertTiles = [&](int count) {
        for (int i = 0; i < count; ++i, ++next)
            cache.insert({8, next, 0}, tile);
    };
    {
        // A trim once four tiles' worth has gone, then not again within the hour.
        testsupport::TrimCounter trims({.thresholdBytes = 4 * tileBytes, .minInterval = 1h});
        insertTiles(10);
        EXPECT_EQ(trims.count(), 0) << "nothing dropped yet";
        // The bound is 10 tiles, so these 3 inserts evict 3 tiles, which is below the 4-tile
        // threshold.
        insertTiles(3);
        EXPECT_EQ(cache.count(), 10);
        EXPECT_EQ(trims.count(), 0) << "three tiles are below the threshold";
        insertTiles(1);
        EXPECT_EQ(trims.count(), 1);
        insertTiles(40);
        EXPECT_EQ(trims.count(), 1) << "within the interval evictions only add up";
        EXPECT_LE(cache.totalBytes(), cache.maxBytes());
    }
    {
        // Without an interval, one trim per threshold's worth: not one per eviction.
        testsupport::TrimCounter trims({.thresholdBytes = 4 * tileBytes, .minInterval = 0ms});
        // With a zero interval, 8 evictions are two thresholds' worth, giving two trims in this
        // new counter.
        insertTiles(8);
        EXPECT_EQ(trims.count(), 2);
        // A lower bound and a clear count as drops too.
        cache.setMaxBytes(6 * tileBytes);
        EXPECT_EQ(trims.count(), 3);
        cache.clear();
        EXPECT_EQ(trims.count(), 4);
    }
}

TEST(TileCacheTest, TheViewsTilesKeptOverTheBoundAreNotCountedAsDropped)
{
    using namespace std::chrono_literals;
    QImage tile(64, 64, QImage::Format_ARGB32_Premultiplied);
    map::TileCache cache(tile.sizeInBytes());
    // A threshold of 1 byte would trim on any counted drop, so a count of 0 proves the over-bound
    // view tiles were never reported as dropped. The process MemoryRelease must also have no
    // pending bytes.
    testsupport::TrimCounter trims({.thresholdBytes = 1, .minInterval = 0ms});
    const TileId view[] = {{3, 0, 0}, {3, 1, 0}, {3, 0, 1}};
    cache.setVisible(view);
    for (const TileId& id : view)
        cache.insert(id, tile);
    EXPECT_EQ(cache.count(), 3);
    EXPECT_EQ(trims.count(), 0);
    EXPECT_EQ(base::MemoryRelease::process().pendingBytes(), 0);
}
