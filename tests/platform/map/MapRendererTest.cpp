/*
 * Tests MapRenderer with the built-in style: which tiles a transform needs, what compose paints
 * from its tile cache while tiles render in the background, and how a new style empties that
 * cache. composeFully treats a true result from compose as a frame with every visible tile drawn
 * from its own image. It waits for the renderer to go idle between attempts. Each check converts a
 * coordinate to a pixel through the same transform and compares it with the style's land or sea
 * colour.
 */
#include "MapTestSupport.h"
#include "TestSupport.h"

#include "map/MapRenderer.h"

#include <QDir>

#include <gtest/gtest.h>

#include <atomic>

using map::CameraOptions;
using map::LatLng;
using map::MapRenderer;
using map::Transform;

namespace {

// Composes until every visible tile is drawn from its own image.
QImage composeFully(MapRenderer& renderer, const Transform& transform, qreal ratio = 1)
{
    // Sized in device pixels, with the ratio set, so the painter works in the transform's logical
    // points.
    QImage image((transform.size() * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    for (int attempt = 0; attempt < 50; ++attempt) {
        // Refilled on every attempt so nothing of an incomplete frame survives, and unpainted
        // areas show as magenta.
        image.fill(Qt::magenta);
        QPainter painter(&image);
        if (renderer.compose(painter, transform))
            return image;
        painter.end();
        // Each wait lasts up to 10 seconds, and 50 attempts bound the total before the test fails.
        renderer.waitForIdle(std::chrono::seconds(10));
    }
    ADD_FAILURE() << "the tiles never arrived";
    return image;
}

} // namespace

TEST(MapRendererTest, TheWorldAtZoomOne)
{
    MapRenderer renderer(maptest::builtinStyle());
    const Transform transform({1024, 1024}, CameraOptions{.center = LatLng{0, 0}, .zoom = 1});
    // At zoom 1 a 1024-point view holds the whole world, which is 512 points at zoom 0. It is
    // covered by 16 tiles, four by four at level 2, each 256 points wide.
    EXPECT_EQ(renderer.visibleTiles(transform).size(), 16u);
    const QImage image = composeFully(renderer, transform);
    ASSERT_TRUE(image.save(QDir(testsupport::outputDir()).filePath("map-world-zoom1.png")));

    struct Row {
        const char* name;
        LatLng coordinate;
        QColor expected;
    };
    const Row rows[] = {
        {"Sahara", {23, 13}, maptest::kLand},
        {"Siberia", {62, 100}, maptest::kLand},
        {"Brazil", {-10, -55}, maptest::kLand},
        {"Antarctica", {-80, 0}, maptest::kLand},
        {"Indian Ocean", {-20, 80}, maptest::kSea},
        {"South Pacific", {-40, -120}, maptest::kSea},
        {"North Atlantic", {35, -40}, maptest::kSea},
    };
    for (const auto& row : rows) {
        const QPoint pixel = transform.viewPoint(row.coordinate).toPoint();
        const QColor colour = image.pixelColor(pixel);
        EXPECT_TRUE(maptest::near(colour, row.expected)) << row.name << ": " << maptest::describe(colour);
    }
}

TEST(MapRendererTest, TheBalticTurnedAtRatioTwo)
{
    MapRenderer renderer(maptest::builtinStyle(), {.devicePixelRatio = 2});
    // The 30-degree bearing turns the map; the checks find their pixels through the transform, so
    // the rotation is included.
    const Transform transform({390, 844}, CameraOptions{.center = LatLng{59.9, 24}, .zoom = 4.6, .bearing = 30});
    const QImage image = composeFully(renderer, transform, 2);
    ASSERT_TRUE(image.save(QDir(testsupport::outputDir()).filePath("map-baltic-turned.png")));
    struct Row {
        const char* name;
        LatLng coordinate;
        QColor expected;
    };
    const Row rows[] = {
        {"Finland", {63, 27}, maptest::kLand},
        {"Estonia", {58.7, 25.5}, maptest::kLand},
        {"Gulf of Bothnia", {62, 20}, maptest::kSea},
        {"Baltic Sea", {55.5, 18.5}, maptest::kSea},
    };
    for (const auto& row : rows) {
        // viewPoint gives logical points; doubling them gives pixels of the ratio-2 image.
        const QPoint pixel = (transform.viewPoint(row.coordinate) * 2).toPoint();
        const QColor colour = image.pixelColor(pixel);
        EXPECT_TRUE(maptest::near(colour, row.expected)) << row.name << ": " << maptest::describe(colour);
    }
}

TEST(MapRendererTest, APanOverCachedTilesRendersNothing)
{
    MapRenderer renderer(maptest::builtinStyle(), {.devicePixelRatio = 2});
    Transform transform({390, 844}, CameraOptions{.center = LatLng{59.93, 30.31}, .zoom = 5.2});
    const auto firstPicture = composeFully(renderer, transform, 2);
    const qint64 rendered = renderer.renderedTileCount();
    // After the first full frame, each visible tile has been rendered exactly once; this is the
    // count the pans must keep.
    EXPECT_EQ(rendered, qint64(renderer.visibleTiles(transform).size()));

    QImage image(780, 1688, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(2);
    QPainter painter(&image);
    for (int step = 0; step < 4; ++step) {
        // Each step moves the centre 5 points right and 5 up; the test expects compose to find
        // every tile of such a small pan already cached.
        const LatLng moved = transform.coordinate(transform.centerPoint() + QPointF(5, -5));
        transform.setCamera({.center = moved});
        EXPECT_TRUE(renderer.compose(painter, transform)) << "step " << step;
    }
    renderer.waitForIdle(std::chrono::seconds(10));
    // Even after any background work finishes, no tile was rendered for the pans.
    EXPECT_EQ(renderer.renderedTileCount(), rendered);
}

TEST(MapRendererTest, AParentTileStandsInWhileItsChildrenRender)
{
    MapRenderer renderer(maptest::builtinStyle());
    const Transform transform({512, 512}, CameraOptions{.center = LatLng{0, 0}, .zoom = 1});
    // A red parent of all tiles: whatever the children show, it must be red until they come.
    QImage red(256, 256, QImage::Format_ARGB32_Premultiplied);
    red.fill(Qt::red);
    // The level 0 tile is the ancestor of every level 2 tile this view needs, so compose can draw
    // it, scaled, in their place.
    renderer.cache().insert({0, 0, 0}, red);

    QImage image(512, 512, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::magenta);
    {
        QPainter painter(&image);
        // The children are not rendered yet, so compose reports an incomplete frame, yet both the
        // centre and a corner show the red parent instead of magenta.
        EXPECT_FALSE(renderer.compose(painter, transform));
    }
    EXPECT_EQ(image.pixelColor(256, 256), QColor(Qt::red));
    EXPECT_EQ(image.pixelColor(10, 500), QColor(Qt::red));

    const QImage final = composeFully(renderer, transform);
    EXPECT_NE(final.pixelColor(256, 256), QColor(Qt::red));
}

TEST(MapRendererTest, TilesWrapAroundTheAntimeridianAndStopAtThePoles)
{
    MapRenderer renderer(maptest::builtinStyle());
    // Centred on longitude 180 at 70 degrees north, the view spans both sides of the antimeridian
    // and reaches past the top of the world.
    const Transform transform({600, 400}, CameraOptions{.center = LatLng{70, 180}, .zoom = 2});
    const auto tiles = renderer.visibleTiles(transform);
    ASSERT_FALSE(tiles.empty());
    bool west = false;
    bool east = false;
    for (const auto& tile : tiles) {
        // Zoom 2 draws level 3 tiles, one level above the camera's zoom as at zoom 1.
        EXPECT_EQ(tile.z, 3);
        EXPECT_GE(tile.y, 0);
        // Tiles on the two sides of the seam show up with negative and non-negative x; both must
        // be present.
        west = west || tile.x < 0;
        east = east || tile.x >= 0;
    }
    EXPECT_TRUE(west && east);
    // Above the north edge of the world only the background shows.
    const QImage image = composeFully(renderer, transform);
    EXPECT_TRUE(maptest::near(image.pixelColor(300, 2), maptest::kSea)) << maptest::describe(image.pixelColor(300, 2));
    // Chukotka lies across the antimeridian, east of the centre.
    const QPointF chukotka = transform.viewPoint({66, -174});
    EXPECT_TRUE(maptest::near(image.pixelColor(chukotka.toPoint()), maptest::kLand))
        << maptest::describe(image.pixelColor(chukotka.toPoint()));
}

TEST(MapRendererTest, ANewStyleDropsTheOldTilesAndTheHandlerHearsOfNewOnes)
{
    MapRenderer renderer(maptest::builtinStyle());
    std::atomic<int> ready = 0;
    // Counts the handler's calls; the full compose below must cause at least one.
    renderer.setTileReadyHandler([&] { ++ready; });
    const Transform transform({256, 256}, CameraOptions{.center = LatLng{0, 0}, .zoom = 0});
    composeFully(renderer, transform);
    EXPECT_GT(ready.load(), 0);
    EXPECT_GT(renderer.cache().count(), 0);

    renderer.setStyle(std::make_shared<const map::Style>(map::Style::fallback(Qt::darkGreen)));
    // setStyle empties the cache at once, before any further compose.
    EXPECT_EQ(renderer.cache().count(), 0);
    const QImage image = composeFully(renderer, transform);
    // The centre is exactly the fallback's colour, so nothing painted under the old style remains.
    EXPECT_EQ(image.pixelColor(128, 128), QColor(Qt::darkGreen));
}
