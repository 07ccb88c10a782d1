// The rules of a tiled source on the wire, against the loopback server: which tiles are asked
// for, at what address, with which User-Agent, what a TileJSON document gives, and how decoding
// hands tiles over.
#include "LoopbackServer.h"
#include "MapTestSupport.h"
#include "MessageCapture.h"
#include "TestSupport.h"

#include "map/Errors.h"
#include "map/RasterTileSource.h"
#include "map/TileLoader.h"

#include <QElapsedTimer>
#include <QThread>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <atomic>
#include <set>

using map::CoordinateBounds;
using map::LatLng;
using map::RasterTileSource;
using map::StyleSource;
using map::TileId;
using map::TileLoader;
using map::Transform;
using namespace std::chrono_literals;
using Reply = testsupport::LoopbackServer::Reply;

namespace {

StyleSource templated(const QString& pattern, int tileSize = 512)
{
    StyleSource source;
    source.type = StyleSource::Type::Raster;
    source.tiles = {pattern};
    source.tileSize = tileSize;
    return source;
}

void compose(RasterTileSource& source, const Transform& transform)
{
    QImage frame(transform.size().toSize(), QImage::Format_ARGB32_Premultiplied);
    frame.fill(Qt::white);
    QPainter painter(&frame);
    source.compose(painter, transform);
}

std::set<std::string> targets(const testsupport::LoopbackServer& server)
{
    std::set<std::string> seen;
    for (const auto& request : server.requests())
        seen.insert(request.target.toStdString());
    return seen;
}

std::string joined(const std::set<std::string>& items)
{
    std::string text;
    for (const auto& item : items)
        text += item + " ";
    return text;
}

class TileLoaderTest : public ::testing::Test {
protected:
    QString address(const QString& path) const { return server.baseAddress() + path; }

    testsupport::LoopbackServer server;
    QNetworkAccessManager network;
};

TEST_F(TileLoaderTest, TheSourcesRulesDecideWhichTilesAreAskedForAndWhere)
{
    struct Row {
        const char* name;
        StyleSource source;
        Transform view;
        qreal ratio = 1;
        std::set<std::string> expected;
    };
    auto minzoom = templated(address("/min/{z}/{x}/{y}.png"), 256);
    minzoom.minZoom = 10;
    auto bounded = templated(address("/b/{z}/{x}/{y}.png"));
    bounded.bounds = CoordinateBounds{.southwest = {0, 0}, .northeast = {10, 10}};
    auto acrossTheAntimeridian = templated(address("/a/{z}/{x}/{y}.png"));
    acrossTheAntimeridian.bounds = CoordinateBounds{.southwest = {-10, 170}, .northeast = {10, 190}};
    auto tms = templated(address("/tms/{z}/{x}/{y}.png"));
    tms.scheme = StyleSource::Scheme::Tms;
    auto overzoomed = templated(address("/o/{z}/{x}/{y}.png"));
    overzoomed.maxZoom = 2;
    const Row rows[] = {
        // A zoom-3 view of a wide window asks nothing of a source that starts at level 10...
        {"below minzoom", minzoom, Transform({2560, 1440}, {.center = LatLng{50, 10}, .zoom = 3})},
        // ...and at zoom 9 (256-point tiles: level 10) the tiles of the view.
        {"at minzoom", minzoom, Transform({200, 200}, {.center = LatLng{0.2, 0.2}, .zoom = 9}), 1,
         {"/min/10/512/511.png"}},
        // Level 2, sixteen tiles in view: only the one holding the box.
        {"bounds", bounded, Transform({2048, 2048}, {.center = LatLng{0, 0}, .zoom = 2}), 1, {"/b/2/2/1.png"}},
        {"bounds across the antimeridian", acrossTheAntimeridian,
         Transform({2048, 2048}, {.center = LatLng{0, 0}, .zoom = 2}), 1,
         {"/a/2/0/1.png", "/a/2/0/2.png", "/a/2/3/1.png", "/a/2/3/2.png"}},
        // The north-west tile of level 1 is row 1 counted from the south.
        {"tms", tms, Transform({256, 256}, {.center = LatLng{45, -90}, .zoom = 1}), 1, {"/tms/1/0/1.png"}},
        // Past maxzoom the view takes the level-2 tile holding it, drawn larger.
        {"beyond maxzoom", overzoomed, Transform({256, 256}, {.center = LatLng{59.9, 30.3}, .zoom = 6}), 1,
         {"/o/2/2/1.png"}},
        // Tiles made for the ratio (256 points, 512 pixels) keep the level; others take the next.
        {"quadkey and ratio", templated(address("/q/{quadkey}{ratio}.png"), 256),
         Transform({512, 512}, {.center = LatLng{0, 0}, .zoom = 0}), 2,
         {"/q/0@2x.png", "/q/1@2x.png", "/q/2@2x.png", "/q/3@2x.png"}},
        {"a dense screen without dense tiles", templated(address("/d/{z}/{x}/{y}.png"), 256),
         Transform({250, 250}, {.center = LatLng{66.5132604431, -90}, .zoom = 0}), 2,
         {"/d/2/0/0.png", "/d/2/0/1.png", "/d/2/1/0.png", "/d/2/1/1.png"}},
        {"bounding box", templated(address("/wms?bbox={bbox-epsg-3857}&w=512"), 512),
         Transform({256, 256}, {.center = LatLng{45, 90}, .zoom = 1}), 1,
         {"/wms?bbox=0,0,20037508.342789244,20037508.342789244&w=512"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const int before = int(server.requests().size());
        RasterTileSource source(network, row.source, {.devicePixelRatio = row.ratio});
        compose(source, row.view);
        ASSERT_TRUE(testsupport::waitUntil([&] { return source.pendingCount() == 0; }));
        std::set<std::string> seen;
        for (const auto& request : server.requests().mid(before))
            seen.insert(request.target.toStdString());
        EXPECT_EQ(seen, row.expected) << joined(seen);
        EXPECT_EQ(source.requestCount(), int(row.expected.size()));
    }
}

TEST_F(TileLoaderTest, TmsTilesLandInTheirPlace)
{
    server.route("/tms/1/0/1.png", {.body = maptest::encodedImage(Qt::red, {512, 512})});
    server.route("/tms/1/0/0.png", {.body = maptest::encodedImage(Qt::blue, {512, 512})});
    auto tms = templated(address("/tms/{z}/{x}/{y}.png"));
    tms.scheme = StyleSource::Scheme::Tms;
    RasterTileSource source(network, tms);
    // The western half of the world at level 1: north-west above south-west.
    const Transform west({512, 1024}, {.center = LatLng{0, -90}, .zoom = 1});
    QImage frame(512, 1024, QImage::Format_ARGB32_Premultiplied);
    for (int attempt = 0; attempt < 100; ++attempt) {
        frame.fill(Qt::white);
        QPainter painter(&frame);
        if (source.compose(painter, west))
            break;
        painter.end();
        testsupport::spin(20ms);
    }
    EXPECT_TRUE(maptest::near(frame.pixelColor(256, 256), Qt::red)) << maptest::describe(frame.pixelColor(256, 256));
    EXPECT_TRUE(maptest::near(frame.pixelColor(256, 768), Qt::blue)) << maptest::describe(frame.pixelColor(256, 768));
}

TEST_F(TileLoaderTest, TileJsonGivesTheTilesAndTheirRules)
{
    struct Row {
        const char* name;
        std::optional<Reply> document;
        bool loads = false;
    };
    const QByteArray good = R"({"tilejson": "3.0.0", "tiles": ["tiles/{z}/{x}/{y}.png", "ftp://elsewhere/{z}/{x}/{y}"],
        "minzoom": 1, "maxzoom": 3, "bounds": [0, 0, 10, 10], "scheme": "tms",
        "attribution": "<a href=\"https://example.org/\">Example</a>"})";
    const Row rows[] = {
        {"a document", Reply{.contentType = "application/json", .body = good}, true},
        {"not found", std::nullopt},
        {"not JSON", Reply{.body = "<html>tiles</html>"}},
        {"no tiles", Reply{.body = R"({"tiles": [], "minzoom": 0})"}},
        {"no web tiles", Reply{.body = R"({"tiles": ["file:///etc/{z}/{x}/{y}"]})"}},
        {"no end", Reply{.endless = true}},
    };
    int index = 0;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const QString folder = QStringLiteral("/case%1/").arg(++index);
        if (row.document)
            server.route(folder + QStringLiteral("source.json"), *row.document);
        StyleSource source;
        source.type = StyleSource::Type::Raster;
        source.url = address(folder + QStringLiteral("source.json?key=secret"));
        source.attribution = QStringLiteral("From the style");
        testsupport::MessageCapture log;
        RasterTileSource raster(network, source, {.userAgent = "Tester/1.0"});
        int ready = 0;
        raster.setTileReadyHandler([&] { ++ready; });
        // Zoom 1 over the box: level 1, whose tile (1, 0) holds it.
        const Transform view({256, 256}, {.center = LatLng{5, 5}, .zoom = 1});
        QImage frame(256, 256, QImage::Format_ARGB32_Premultiplied);
        QPainter painter(&frame);
        EXPECT_FALSE(raster.compose(painter, view)) << "nothing to draw before the document";
        ASSERT_TRUE(testsupport::waitUntil([&] { return ready > 0; }, 10s));
        const bool complete = raster.compose(painter, view);
        ASSERT_TRUE(testsupport::waitUntil([&] { return raster.pendingCount() == 0; }));
        raster.compose(painter, view);
        if (row.loads) {
            const StyleSource& read = raster.source();
            EXPECT_EQ(read.tiles, QStringList{address(folder + QStringLiteral("tiles/{z}/{x}/{y}.png"))});
            EXPECT_EQ(read.minZoom, 1);
            EXPECT_EQ(read.maxZoom, 3);
            EXPECT_EQ(read.scheme, StyleSource::Scheme::Tms);
            ASSERT_TRUE(read.bounds.has_value());
            EXPECT_EQ(read.bounds->northeast, (LatLng{10, 10}));
            EXPECT_EQ(read.attribution, QStringLiteral("<a href=\"https://example.org/\">Example</a>"));
            EXPECT_EQ(server.requestCount(folder + QStringLiteral("tiles/1/1/1.png")), 1) << joined(targets(server));
        } else {
            EXPECT_TRUE(complete) << "a source that failed draws nothing and waits for nothing";
            EXPECT_EQ(raster.requestCount(), 0);
            EXPECT_EQ(raster.source().attribution, QStringLiteral("From the style"));
            EXPECT_EQ(log.count(QStringLiteral("map: tile source")), 1) << "named once";
            EXPECT_EQ(log.count(QStringLiteral("secret")), 0) << "the query stays out of the log";
        }
        int documents = 0;
        for (const auto& request : server.requests()) {
            if (request.path() == folder + QStringLiteral("source.json")) {
                ++documents;
                EXPECT_EQ(request.header("User-Agent"), "Tester/1.0");
            }
        }
        EXPECT_EQ(documents, 1);
    }
}

TEST_F(TileLoaderTest, AFailedTileJsonDocumentIsAskedForAgainLessAndLessOften)
{
    // Down for the first two tries, then there.
    server.setHandler([this](const testsupport::LoopbackServer::Request& request) {
        if (request.path() != QStringLiteral("/source.json"))
            return Reply{.status = 404};
        if (server.requestCount(QStringLiteral("/source.json")) <= 2)
            return Reply{.status = 503};
        return Reply{.body = R"({"tiles": ["t/{z}/{x}/{y}.png"]})"};
    });
    StyleSource source;
    source.type = StyleSource::Type::Raster;
    source.url = address(QStringLiteral("/source.json"));
    testsupport::MessageCapture log;
    QElapsedTimer clock;
    clock.start();
    RasterTileSource raster(network, source, {.retryAfter = 200ms});
    std::vector<qint64> heard;
    raster.setTileReadyHandler([&] { heard.push_back(clock.elapsed()); });
    ASSERT_TRUE(testsupport::waitUntil([&] { return heard.size() == 3; }, 10s));
    EXPECT_EQ(raster.source().tiles, QStringList{address(QStringLiteral("/t/{z}/{x}/{y}.png"))});
    EXPECT_GE(heard[1] - heard[0], 200);
    EXPECT_GE(heard[2] - heard[1], 400) << "twice the pause";
    EXPECT_EQ(log.count(QStringLiteral("map: tile source")), 1) << "named once";
    compose(raster, Transform({256, 256}, {.center = LatLng{0, 0}, .zoom = 0}));
    EXPECT_EQ(raster.requestCount(), 1);
}

TEST_F(TileLoaderTest, DecodingRunsOffTheCallingThreadAndHandsOverWantedTilesOnly)
{
    server.setHandler([](const testsupport::LoopbackServer::Request& request) {
        // "/t/1/0/0" -> "1/0/0"; tiles of row 1 are not tiles at all.
        const QByteArray name = request.path().mid(3).toUtf8();
        return Reply{.body = name.endsWith("/1") ? QByteArray("bad") : "tile " + name, .delay = 50ms};
    });
    QThread* const main = QThread::currentThread();
    std::atomic_int decodedOnMain = 0;
    std::vector<std::pair<TileId, QString>> handed;
    TileLoader loader(
        network, templated(address("/t/{z}/{x}/{y}")), {},
        TileLoader::Decoder<QString>([&](const QByteArray& body, const TileId&) -> base::Result<QString> {
            if (QThread::currentThread() == main)
                ++decodedOnMain;
            if (!body.startsWith("tile "))
                return base::failure(map::makeError(map::ErrorCode::TileUnreadable));
            QThread::msleep(body.endsWith("1/1/0") ? 400 : 100);
            return QString::fromUtf8(body);
        }),
        TileLoader::TileHandler<QString>([&](const TileId& tile, QString text) {
            EXPECT_EQ(QThread::currentThread(), main);
            handed.emplace_back(tile, text);
        }));
    ASSERT_TRUE(loader.isReady());
    for (const TileId tile : {TileId{1, 0, 0}, TileId{1, 1, 0}, TileId{1, 0, 1}})
        loader.request(tile);
    loader.request({1, 0, 0});
    EXPECT_EQ(loader.requestCount(), 3) << "a tile in flight is not asked for again";
    // Tile (1, 1, 0) is dropped while it is being decoded.
    ASSERT_TRUE(testsupport::waitUntil([&] { return server.requests().size() == 3; }));
    testsupport::spin(120ms);
    const TileId kept[] = {{1, 0, 0}, {1, 0, 1}};
    loader.keepOnly(kept);
    ASSERT_TRUE(testsupport::waitUntil([&] { return loader.pendingCount() == 0; }));
    testsupport::spin(200ms);
    ASSERT_EQ(handed.size(), 1u);
    EXPECT_EQ(handed.front().first, (TileId{1, 0, 0}));
    EXPECT_EQ(handed.front().second, QStringLiteral("tile 1/0/0"));
    EXPECT_EQ(decodedOnMain, 0);
    // The tile that failed to decode waits before it is asked for again.
    loader.request({1, 0, 1});
    EXPECT_EQ(loader.requestCount(), 3);
    EXPECT_FALSE(loader.covers({1, 2, 0})) << "no such tile";
    // The dropped tile's decoding is still to finish; the decoder refers to this test's variables.
    QThreadPool::globalInstance()->waitForDone();
}

} // namespace
