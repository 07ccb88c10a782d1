// Vector sources drawn by the map: tiles from the loopback server, decoded off the main thread,
// drawn through the style's layers (source layers, filters, per-feature paint, zoom functions,
// labels), overzoomed beyond the source's maxzoom, the parent's data standing in while a tile
// loads, and a broken tile refused with a warning.
#include "MapTestSupport.h"
#include "LoopbackServer.h"
#include "MessageCapture.h"
#include "RawVectorTile.h"
#include "TestSupport.h"

#include "map/MapRenderer.h"
#include "map/MapView.h"
#include "map/Mercator.h"
#include "map/VectorTileFeatureAccess.h"
#include "map/VectorTileSource.h"

#include <QDir>
#include <QStandardPaths>

#include <gtest/gtest.h>

using map::LatLng;
using map::MapRenderer;
using map::TileId;
using map::Transform;
using map::VectorTileSource;
using Reply = testsupport::LoopbackServer::Reply;
using namespace std::chrono_literals;

namespace {

// The colours the style paints: background, the "sea" and "lake" fills of the water layer's match,
// and the road line; pixels are compared with maptest::near, so a colour only has to come close.
const QColor kBackground(0xff, 0xff, 0xff);
const QColor kSeaBlue(0x20, 0x60, 0xc0);
const QColor kLakeGreen(0x20, 0xa0, 0x40);
const QColor kRoadRed(0xd0, 0x20, 0x20);

// A tile of extent 4096: "water" polygons (the west half a sea, a square in the east a lake),
// a "roads" line across the middle and a "places" point with a name.
QByteArray cityTile(const char* seaKind = "sea")
{
    // Each feature's tags pair a key index with a value index: {0, 0} is kind = seaKind and {0, 1}
    // is kind = "lake", so seaKind changes only the west polygon's kind.
    rawtile::Layer water{.name = "water", .keys = {"kind"},
                         .values = {rawtile::stringValue(seaKind), rawtile::stringValue("lake")}};
    // Type 3 is a polygon in the vector tile format (2 a line, 1 a point); this one covers x 0 to
    // 2048 over the tile's full height, the west half.
    water.features.push_back({.type = 3, .tags = {0, 0}, .geometry = rawtile::path({{0, 0}, {2048, 0}, {2048, 4096}, {0, 4096}}, true)});
    water.features.push_back({.type = 3, .tags = {0, 1},
                              .geometry = rawtile::path({{3000, 500}, {3800, 500}, {3800, 1300}, {3000, 1300}}, true)});
    rawtile::Layer roads{.name = "roads", .keys = {"class"}, .values = {rawtile::stringValue("primary")}};
    // The road starts at x 2100, just east of the sea's edge at 2048, and at y 3000 it is well
    // south of the lake (y 500 to 1300), so the whole line lies over the background.
    roads.features.push_back({.type = 2, .tags = {0, 0}, .geometry = rawtile::path({{2100, 3000}, {4096, 3000}})});
    rawtile::Layer places{.name = "places", .keys = {"name"}, .values = {rawtile::stringValue("Townsville")}};
    // In the 512-point world view, extent units divide by 8, so this point lands at view point
    // (384, 275), where the label test looks.
    places.features.push_back({.type = 1, .tags = {0, 0}, .geometry = rawtile::path({{3072, 2200}})});
    return rawtile::encode({water, roads, places});
}

// A tile wholly covered by one "water" polygon of `kind`.
QByteArray waterTile(const char* kind)
{
    rawtile::Layer water{.name = "water", .keys = {"kind"}, .values = {rawtile::stringValue(kind)}};
    // The square reaches 64 units past every edge of the 4096 extent, so the one polygon covers
    // the whole tile.
    water.features.push_back({.type = 3, .tags = {0, 0}, .geometry = rawtile::path({{-64, -64}, {4160, -64}, {4160, 4160}, {-64, 4160}}, true)});
    return rawtile::encode({water});
}

// Builds a style with one source, "city", from the tile template (%1) and maxzoom (%2). Its layers
// are drawn in order: white background; water filtered to sea or lake, coloured by kind; primary
// roads whose width goes from 6 at zoom 0 to 20 at zoom 10; a magenta fill hidden by visibility
// none, which must never show; and a symbol layer labelling places by name.
QByteArray styleDocument(const QString& tiles, int maxZoom)
{
    return QStringLiteral(R"({
      "version": 8,
      "sources": {"city": {"type": "vector", "tiles": ["%1"], "maxzoom": %2}},
      "layers": [
        {"id": "background", "type": "background", "paint": {"background-color": "#ffffff"}},
        {"id": "water", "type": "fill", "source": "city", "source-layer": "water",
         "filter": ["in", ["get", "kind"], ["literal", ["sea", "lake"]]],
         "paint": {"fill-color": ["match", ["get", "kind"], "sea", "#2060c0", "lake", "#20a040", "#000000"],
                   "fill-outline-color": "#000000"}},
        {"id": "roads", "type": "line", "source": "city", "source-layer": "roads",
         "filter": ["==", "class", "primary"],
         "layout": {"line-cap": "butt"},
         "paint": {"line-color": "#d02020", "line-width": ["interpolate", ["linear"], ["zoom"], 0, 6, 10, 20]}},
        {"id": "hidden", "type": "fill", "source": "city", "source-layer": "water",
         "layout": {"visibility": "none"}, "paint": {"fill-color": "#ff00ff"}},
        {"id": "places", "type": "symbol", "source": "city", "source-layer": "places",
         "layout": {"text-field": "{name}", "text-size": 16, "text-font": ["Noto Sans Bold"]},
         "paint": {"text-color": "#000000", "text-halo-color": "#ffffff", "text-halo-width": 1}}
      ]
    })")
        .arg(tiles)
        .arg(maxZoom)
        .toUtf8();
}

class VectorMapTest : public ::testing::Test {
protected:
    // Template the source fills with z, x and y; a prefix such as "case1/" puts a case's tiles
    // under their own path, so routes of several cases on one server do not clash.
    QString tiles(const QString& prefix = {}) const
    {
        return server.url(QStringLiteral("/") + prefix).toString() + QStringLiteral("tiles/{z}/{x}/{y}.pbf");
    }

    // Parse failure is reported with EXPECT_TRUE, since gtest's ASSERT_* can only be used in
    // functions returning void.
    std::shared_ptr<const map::Style> style(int maxZoom, const QString& prefix = {}) const
    {
        auto parsed = map::Style::parse(styleDocument(tiles(prefix), maxZoom));
        EXPECT_TRUE(parsed.has_value());
        return std::make_shared<const map::Style>(std::move(*parsed));
    }

    // A renderer over the style's one vector source, and the source.
    struct Map {
        std::shared_ptr<VectorTileSource> source;
        std::unique_ptr<MapRenderer> renderer;
        // Counts calls of the source's tile-ready handler, so a test can check that at least one
        // tile arrived.
        int ready = 0;
    };

    // The Map is built on the heap so the raw pointer captured by the ready handler stays fixed
    // when the unique_ptr is returned; the source is handed to the renderer under "city", the
    // style's source key.
    std::unique_ptr<Map> makeMap(std::shared_ptr<const map::Style> style)
    {
        auto made = std::make_unique<Map>();
        made->source = std::make_shared<VectorTileSource>(network, style->sources.at(QStringLiteral("city")));
        made->source->setTileReadyHandler([raw = made.get()] { ++raw->ready; });
        made->renderer = std::make_unique<MapRenderer>(style);
        made->renderer->setVectorSources({{QStringLiteral("city"), made->source}});
        return made;
    }

    // Composes until the source has nothing pending and every tile is drawn with it.
    static QImage settle(Map& map, const Transform& transform)
    {
        // Sized from the transform so each view point maps to one pixel.
        QImage image(transform.size().toSize(), QImage::Format_ARGB32_Premultiplied);
        // Each round fills magenta, so anything left undrawn shows, then composes, which may ask
        // for tiles, and waits for the fetches and the renderer's work. The next round draws with
        // what arrived; the last round's image is returned.
        for (int round = 0; round < 6; ++round) {
            image.fill(Qt::magenta);
            {
                QPainter painter(&image);
                map.renderer->compose(painter, transform);
            }
            testsupport::waitUntil([&] { return map.source->pendingCount() == 0; });
            map.renderer->waitForIdle(10s);
        }
        return image;
    }

    // Counts pixels of grey level below 60 in area; QRect's right() and bottom() are the last
    // column and row, so the loops include them.
    static int darkPixels(const QImage& image, const QRect& area)
    {
        int count = 0;
        for (int y = area.top(); y <= area.bottom(); ++y) {
            for (int x = area.left(); x <= area.right(); ++x)
                count += qGray(image.pixel(x, y)) < 60;
        }
        return count;
    }

    // The loopback server every test routes tile paths on; tiles() builds its addresses.
    testsupport::LoopbackServer server;
    QNetworkAccessManager network;
};

} // namespace

// The tags {0, 0, 1, 1, 2, 2} pair key i with value i: name = "Pier", rank = -3, open = true.
// Numbers read back as doubles (id 7 as 7.0, rank as -3.0); a key the layer lacks gives a null
// value and hasProperty false.
TEST(VectorTileFeatureAccessTest, ReadsPropertiesIdAndTypeOfTheTilesTables)
{
    rawtile::Layer layer{.name = "l", .keys = {"name", "rank", "open"},
                         .values = {rawtile::stringValue("Pier"), rawtile::intValue(-3), rawtile::boolValue(true)}};
    layer.features.push_back({.id = 7, .type = 1, .tags = {0, 0, 1, 1, 2, 2}});
    const auto tile = map::decodeVectorTile(rawtile::encode({layer}));
    ASSERT_TRUE(tile.has_value());
    const auto& decoded = tile->layers.front();
    const map::VectorTileFeatureAccess access(decoded, decoded.features.front());
    EXPECT_EQ(access.geometryType(), map::GeometryType::Point);
    EXPECT_EQ(access.id(), map::ExpressionValue(7.0));
    EXPECT_EQ(access.property(u"name"), map::ExpressionValue("Pier"));
    EXPECT_EQ(access.property(u"rank"), map::ExpressionValue(-3.0));
    EXPECT_EQ(access.property(u"open"), map::ExpressionValue(true));
    EXPECT_TRUE(access.property(u"missing").isNull());
    EXPECT_TRUE(access.hasProperty(u"rank"));
    EXPECT_FALSE(access.hasProperty(u"missing"));
}

TEST_F(VectorMapTest, LayersOfAVectorSourceAreDrawnWithFiltersPaintAndLabels)
{
    // The tile is served gzip-compressed, so a correct picture also shows the body is inflated
    // before decoding.
    server.route(QStringLiteral("/tiles/0/0/0.pbf"), {.body = rawtile::gzip(cityTile())});
    auto map = makeMap(style(14));
    // At zoom 0 the world spans 512 points, so the one tile fills the view at 8 extent units per
    // point.
    const Transform world({512, 512}, {.center = LatLng{0, 0}, .zoom = 0});
    const QImage image = settle(*map, world);
    ASSERT_TRUE(image.save(QDir(testsupport::outputDir()).filePath("vector-map-world.png")));
    EXPECT_GE(map->ready, 1);
    // Extent units to view points: the tile spans the 512-point view.
    const auto at = [&](int x, int y) { return image.pixelColor(x * 512 / 4096, y * 512 / 4096); };
    // (1000, 1000) is in the sea half, (3400, 900) inside the lake square, (2600, 500) between sea
    // and lake on background, (3500, 3000) on the road.
    EXPECT_TRUE(maptest::near(at(1000, 1000), kSeaBlue)) << maptest::describe(at(1000, 1000));
    EXPECT_TRUE(maptest::near(at(3400, 900), kLakeGreen)) << maptest::describe(at(3400, 900));
    EXPECT_TRUE(maptest::near(at(2600, 500), kBackground)) << maptest::describe(at(2600, 500));
    EXPECT_TRUE(maptest::near(at(3500, 3000), kRoadRed)) << maptest::describe(at(3500, 3000));
    // The outline follows the polygons, not the tile edges they were cut at (y = 256 between the
    // view's tiles), and the sea's own east edge (x = 256) has it.
    for (const int y : {254, 255, 256, 257})
        EXPECT_TRUE(maptest::near(image.pixelColor(100, y), kSeaBlue)) << y << ": " << maptest::describe(image.pixelColor(100, y));
    // x 255 is the last column inside the sea, whose east edge 2048 falls at 2048 / 8 = 256.
    EXPECT_LT(qGray(image.pixel(255, 100)), 100) << "the sea's outline";
    // Width 6 at zoom 0 (the map's zoom, one level below the 256-point tiles'): 3 points each side.
    EXPECT_TRUE(maptest::near(at(3500, 3000 + 8 * 5), kBackground)) << "the line is 6 points wide, not wider";
    // The label: dark text around the place's point (3072, 2200 -> 384, 275).
    EXPECT_GT(darkPixels(image, QRect(330, 260, 110, 30)), 20) << "the place's name is drawn";
    // This square lies wholly in the sea, away from every outline and the label, so no pixel in it
    // is dark.
    EXPECT_EQ(darkPixels(image, QRect(20, 20, 100, 100)), 0);
    // Only the z0 tile is asked for; the later compose rounds draw with the held tile.
    EXPECT_EQ(server.requests().size(), 1);
}

TEST_F(VectorMapTest, TilesBeyondTheSourcesMaxzoomAreDrawnFromItsLastLevel)
{
    // Served uncompressed here, unlike the gzip body of the test above.
    server.route(QStringLiteral("/tiles/0/0/0.pbf"), {.body = cityTile()});
    auto map = makeMap(style(0));
    // Zoom 3 over the middle of the lake (3400, 900 of the z0 tile).
    const LatLng lake = map::mercator::fromUnit({3400.0 / 4096, 900.0 / 4096});
    const Transform close({256, 256}, {.center = lake, .zoom = 3});
    const QImage image = settle(*map, close);
    EXPECT_TRUE(maptest::near(image.pixelColor(128, 128), kLakeGreen)) << maptest::describe(image.pixelColor(128, 128));
    // The lake's west edge (3000) lies 400 units west: 400 / 4096 * 512 * 8 = 400 points... off view;
    // its north edge (500) 400 units north: also off view. All green.
    EXPECT_TRUE(maptest::near(image.pixelColor(5, 5), kLakeGreen));
    // With maxzoom 0, the zoom-3 view is drawn from the z0 tile, so no request names a deeper
    // level.
    for (const auto& request : server.requests())
        EXPECT_EQ(request.path(), QStringLiteral("/tiles/0/0/0.pbf")) << "no tile beyond maxzoom is asked for";
}

TEST_F(VectorMapTest, TheParentsDataStandsInUntilTheTilesOwnArrivesThenItIsRedrawn)
{
    // Level 0 says the world is a lake; level 1 (slow) says it is a sea.
    server.route(QStringLiteral("/tiles/0/0/0.pbf"), {.body = waterTile("lake")});
    // All four level-1 tiles answer slowly: two pieces 400 ms apart.
    for (int x = 0; x < 2; ++x) {
        for (int y = 0; y < 2; ++y)
            server.route(QStringLiteral("/tiles/1/%1/%2.pbf").arg(x).arg(y),
                         {.body = waterTile("sea"), .pieces = 2, .pieceDelay = 400ms});
    }
    auto map = makeMap(style(1));
    // Settling at zoom 0 first leaves the level-0 tile held, ready to stand in.
    settle(*map, Transform({512, 512}, {.center = LatLng{0, 0}, .zoom = 0}));
    // Zoom 1: the view's tiles want data of level 1; level 0's stands in meanwhile.
    const Transform zoomed({512, 512}, {.center = LatLng{0, 0}, .zoom = 1});
    QImage image(512, 512, QImage::Format_ARGB32_Premultiplied);
    {
        QPainter painter(&image);
        // The first compose at zoom 1 starts the level-1 requests; its image is not checked.
        map->renderer->compose(painter, zoomed);
    }
    map->renderer->waitForIdle(10s);
    // The second compose comes while the level-1 tiles are still on their way, so (64, 64) must
    // show the parent's lake.
    image.fill(Qt::magenta);
    {
        QPainter painter(&image);
        map->renderer->compose(painter, zoomed);
    }
    EXPECT_TRUE(maptest::near(image.pixelColor(64, 64), kLakeGreen)) << maptest::describe(image.pixelColor(64, 64));
    // settle waits until nothing is pending, so this frame uses the level-1 data.
    const QImage settled = settle(*map, zoomed);
    EXPECT_TRUE(maptest::near(settled.pixelColor(64, 64), kSeaBlue)) << maptest::describe(settled.pixelColor(64, 64));
}

TEST_F(VectorMapTest, ABrokenTileIsRefusedWithAWarning)
{
    QByteArray broken = cityTile();
    // Half the bytes of a valid tile.
    broken.truncate(broken.size() / 2);
    const struct {
        const char* name;
        QByteArray body;
    } rows[] = {
        {"cut short", broken},
        {"not a tile", "<html>nothing here</html>"},
        {"gzip of garbage", rawtile::gzip(QByteArray(3000, '\x1a'))},
    };
    int index = 0;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Each case gets its own path prefix and a fresh map, so no tile held by an earlier case
        // carries over.
        const QString prefix = QStringLiteral("case%1/").arg(++index);
        server.route(QLatin1Char('/') + prefix + QStringLiteral("tiles/0/0/0.pbf"), {.body = row.body});
        testsupport::MessageCapture log;
        auto map = makeMap(style(14, prefix));
        const QImage image = settle(*map, Transform({512, 512}, {.center = LatLng{0, 0}, .zoom = 0}));
        // The refused tile is not held. A decoded city tile would paint (100, 100) sea blue, so
        // the background there shows nothing was drawn from the body.
        EXPECT_EQ(map->source->heldCount(), 0);
        EXPECT_GE(log.lines().size(), 1) << "the refused tile is named in the log";
        EXPECT_TRUE(maptest::near(image.pixelColor(100, 100), kBackground)) << maptest::describe(image.pixelColor(100, 100));
    }
}

TEST_F(VectorMapTest, TheDecodedTilesCacheKeepsItsBoundButNotAtTheViewsCost)
{
    server.route(QStringLiteral("/tiles/0/0/0.pbf"), {.body = cityTile()});
    auto map = makeMap(style(14));
    settle(*map, Transform({512, 512}, {.center = LatLng{0, 0}, .zoom = 0}));
    // Settling the world view leaves exactly the one z0 tile held.
    ASSERT_EQ(map->source->heldCount(), 1);
    EXPECT_GT(map->source->heldBytes(), 0);
    // One byte is less than the held tile's size, yet the tile stays because the view still wants
    // it.
    map->source->setCacheBytes(1);
    EXPECT_EQ(map->source->cacheBytes(), 1);
    EXPECT_EQ(map->source->heldCount(), 1) << "a tile of the view stays";
    // With no tile wanted, the next bound change lets the cache drop it.
    map->source->want({});
    map->source->setCacheBytes(2);
    EXPECT_EQ(map->source->heldCount(), 0);
}

TEST_F(VectorMapTest, TheBuiltInBasemapShowsUnderAFetchedStyleWhereItsTilesAreMissing)
{
    // Qt's test mode points the standard locations at test folders.
    QStandardPaths::setTestModeEnabled(true);
    // Only tile 3/4/3 (0 to 45 degrees east, the equator to 41 degrees north) comes: all lake.
    server.route(QStringLiteral("/style.json"), {.contentType = "application/json", .body = styleDocument(tiles(), 14)});
    // Only this tile is routed.
    server.route(QStringLiteral("/tiles/3/4/3.pbf"), {.body = waterTile("lake")});
    map::MapView view({.styleAddress = server.url(QStringLiteral("/style.json")).toString(),
                       .camera = {.center = LatLng{20, 10}, .zoom = 3}});
    view.resize(512, 512);
    // Waits until the style fetched from the server has its sources.
    ASSERT_TRUE(testsupport::waitUntil([&] { return !view.style()->sources.empty(); }));
    QImage frame(512, 512, QImage::Format_ARGB32_Premultiplied);
    // Maps a coordinate to its frame pixel through the view's current transform.
    const auto at = [&](LatLng coordinate) { return frame.pixelColor(view.transform().viewPoint(coordinate).toPoint()); };
    // inTile lies within tile 3/4/3; africa and atlantic lie west of longitude 0, outside it.
    const LatLng inTile{15, 20};
    const LatLng africa{20, -8};
    const LatLng atlantic{30, -11.5};
    // Renders until the frame is complete, the lake shows in the tile and at least four requests
    // have come.
    testsupport::waitUntil([&] {
        view.render(&frame);
        return view.lastFrameComplete() && maptest::near(at(inTile), kLakeGreen) && server.requests().size() >= 4;
    });
    // Spins for 200 ms, then renders again, so the checked frame includes anything that came in
    // after the wait.
    testsupport::spin(200ms);
    view.render(&frame);
    frame.save(QDir(testsupport::outputDir()).filePath("vector-map-over-basemap.png"));
    EXPECT_TRUE(maptest::near(at(inTile), kLakeGreen)) << maptest::describe(at(inTile));
    // Outside the one served tile, the built-in basemap's land and sea must show under the fetched
    // style.
    EXPECT_TRUE(maptest::near(at(africa), maptest::kLand)) << "the basemap's land, where the style's tiles are missing: "
                                                           << maptest::describe(at(africa));
    EXPECT_TRUE(maptest::near(at(atlantic), maptest::kSea)) << maptest::describe(at(atlantic));
}
