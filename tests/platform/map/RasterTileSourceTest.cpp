/*
 * Tests a raster tile source against a local loopback HTTP server. Each test routes tile paths to
 * canned replies, builds a RasterTileSource over the fixture's QNetworkAccessManager, composes
 * frames and spins the event loop until requests end. The helpers build encoded images, including
 * forged PNG and GIF headers that claim huge sizes, and a raster StyleSource with a templated URL.
 * They also paint into a white frame, so an undrawn tile reads as white. The tests cover
 * composition that never blocks, refusal and back-off of bad tiles, decodable formats, one request
 * per tile in a dense view, cancellation, parent fallback, the disk cache and the request
 * deadline.
 */
#include "MapTestSupport.h"
#include "LoopbackServer.h"
#include "MessageCapture.h"
#include "TestSupport.h"

#include "map/RasterTileSource.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QImageReader>
#include <QImageWriter>
#include <QNetworkDiskCache>
#include <QTemporaryDir>
#include <QTimer>

#include <set>

#include <gtest/gtest.h>

using map::LatLng;
using map::RasterTileSource;
using map::StyleSource;
using map::TileId;
using map::Transform;
using namespace std::chrono_literals;
using Reply = testsupport::LoopbackServer::Reply;

namespace {

// Defaults to 256 x 256, the tile size rasterSource uses unless told otherwise.
QByteArray png(QColor colour, QSize size = {256, 256})
{
    return maptest::encodedImage(colour, size);
}

// A bitwise CRC-32 of the kind PNG chunks carry, so a forged header still passes a reader's
// checksum test.
quint32 crc32(QByteArrayView bytes)
{
    // The register starts at all ones and is inverted on return, as this CRC requires.
    quint32 crc = 0xffffffffu;
    for (const char byte : bytes) {
        crc ^= quint8(byte);
        // Eight shifts per byte, low bit first; 0u - (crc & 1u) is all ones only when the bit
        // shifted out was set, so the polynomial is applied without a branch.
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// A small PNG whose header claims `side` x `side` pixels, its checksum made to match.
QByteArray pngBomb(quint32 side)
{
    // Starts from a valid 1 x 1 PNG, so only the width, height and checksum differ from a real
    // image.
    QByteArray data = png(Qt::red, {1, 1});
    // The IHDR chunk: length at 8, type at 12, width at 16, height at 20, checksum at 29.
    for (int offset : {16, 20}) {
        // Big-endian, most significant byte first: 60000 is 0xEA60, written as 00 00 EA 60.
        for (int i = 0; i < 4; ++i)
            data[offset + i] = char(side >> (24 - 8 * i));
    }
    // The chunk checksum covers the 4-byte type and the 13 data bytes (offsets 12 to 28), not the
    // length, which is why it lands at 29.
    const quint32 crc = crc32(QByteArrayView(data).sliced(12, 17));
    for (int i = 0; i < 4; ++i)
        data[29 + i] = char(crc >> (24 - 8 * i));
    return data;
}

// A GIF of one 1 x 1 frame on a logical screen of `screen` (its decoder paints the frame on a
// canvas of the screen's size).
QByteArray gif(QSize screen)
{
    // The header is followed by the logical screen size, which the decoder uses as the canvas
    // size.
    QByteArray data("GIF89a");
    // Writes a 16-bit value low byte first, as GIF stores it: 200 becomes c8 00 and 65535 becomes
    // ff ff.
    const auto word = [&](int value) {
        data.append(char(value & 0xff));
        data.append(char(value >> 8));
    };
    word(screen.width());
    word(screen.height());
    data.append("\x80\x00\x00", 3);             // a global colour table of two colours
    data.append("\x00\x00\x00\xff\xff\xff", 6);
    data.append(',');                             // the image: at (0, 0), 1 x 1, no local table
    word(0);
    word(0);
    word(1);
    word(1);
    data.append('\x00');
    data.append("\x02\x02\x4c\x01\x00", 5);      // LZW minimum code size 2, one data block, end
    data.append(';');
    return data;
}

// With minZoom and maxZoom both 0, only tile 0/0/0 is ever asked for, which is what most tests
// rely on.
StyleSource rasterSource(const QString& base, double minZoom = 0, double maxZoom = 22, int tileSize = 256)
{
    StyleSource source;
    source.type = StyleSource::Type::Raster;
    source.tiles = {base + QStringLiteral("tiles/{z}/{x}/{y}.png")};
    source.tileSize = tileSize;
    source.minZoom = minZoom;
    source.maxZoom = maxZoom;
    return source;
}

// Gives the server path the template resolves to; base() ends in "/", so "tiles/..." joins it with
// a single slash.
QString tilePath(const TileId& tile)
{
    return QStringLiteral("/tiles/%1/%2/%3.png").arg(tile.z).arg(tile.x).arg(tile.y);
}

// A 512-point view of the whole world at zoom 0: the one tile of level 0.
const Transform kWorld({512, 512}, {.center = LatLng{0, 0}, .zoom = 0});

// The frame is as large as the view and starts white, so a pixel tells whether any tile was
// painted there.
QImage compose(RasterTileSource& source, const Transform& transform)
{
    QImage frame(transform.size().toSize(), QImage::Format_ARGB32_Premultiplied);
    frame.fill(Qt::white);
    QPainter painter(&frame);
    source.compose(painter, transform);
    return frame;
}

// Each test gets its own server; sources made inside a test share one network manager, and with it
// any disk cache set on it.
class RasterTileSourceTest : public ::testing::Test {
protected:
    QString base() const { return server.url(QStringLiteral("/")).toString(); }

    testsupport::LoopbackServer server;
    QNetworkAccessManager network;
};

// The slow row sends its body in 4 pieces 150 ms apart, about 600 ms in all. The 100 ms bound
// therefore shows that the first compose returned before the tile existed.
TEST_F(RasterTileSourceTest, TilesArriveWithoutBlockingAndAreDrawn)
{
    const struct {
        const char* name;
        Reply reply;
    } rows[] = {
        {"quick", {.body = png(Qt::red)}},
        {"slow", {.body = png(Qt::red), .pieces = 4, .pieceDelay = std::chrono::milliseconds(150)}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        server.route(tilePath({0, 0, 0}), row.reply);
        // A new source per row, so the tile from the previous row is not already cached.
        RasterTileSource source(network, rasterSource(base(), 0, 0));
        int ready = 0;
        source.setTileReadyHandler([&] { ++ready; });
        QElapsedTimer clock;
        clock.start();
        // Pixel (256, 256) is the centre of the 512-point view, inside the single level-0 tile.
        EXPECT_TRUE(maptest::near(compose(source, kWorld).pixelColor(256, 256), Qt::white));
        EXPECT_LT(clock.elapsed(), 100) << "composing never waits for the network";
        EXPECT_EQ(source.pendingCount(), 1);
        ASSERT_TRUE(testsupport::waitUntil([&] { return ready == 1; }));
        EXPECT_TRUE(maptest::near(compose(source, kWorld).pixelColor(256, 256), Qt::red));
        EXPECT_EQ(source.pendingCount(), 0);
    }
}

// Every bad reply, whether a missing route, an error status, a non-image, an empty body or an
// image over a limit, must end its request and leave the cache empty. It must also not be
// requested again on the next compose.
TEST_F(RasterTileSourceTest, BadTilesAreRefusedAndNotAskedForAgainAtOnce)
{
    // The encoded PNG is small, but it is 5000 pixels wide. Beside the 1024 x 1024 PNG accepted in
    // the format test and the refused 1025 x 8 row, this shows a bound on pixel dimensions rather
    // than on bytes.
    QImage huge(5000, 8, QImage::Format_ARGB32);
    huge.fill(Qt::red);
    QByteArray hugePng;
    QBuffer buffer(&hugePng);
    buffer.open(QIODevice::WriteOnly);
    huge.save(&buffer, "PNG");
    // The block below checks that Qt reads the forged 60000 x 60000 size, so that row really
    // exercises the header check and not a decode failure.
    const QByteArray bomb = pngBomb(60000);
    {
        QBuffer header;
        header.setData(bomb);
        header.open(QIODevice::ReadOnly);
        ASSERT_EQ(QImageReader(&header).size(), QSize(60000, 60000)) << "the bomb's header does not read";
    }
    const struct {
        const char* name;
        std::optional<Reply> reply;
        qint64 maxBytes = 4 * 1024 * 1024;
        // Refused for its size (by its headers, before decoding) rather than as unreadable.
        bool tooLarge = false;
    } rows[] = {
        {"not found", std::nullopt},
        {"server error", Reply{.status = 500, .body = png(Qt::red)}},
        {"not an image", Reply{.body = "<html>nothing here</html>"}},
        {"empty", Reply{.body = {}}},
        {"too many pixels", Reply{.body = hugePng}, 4 * 1024 * 1024, true},
        {"one pixel more than allowed", Reply{.body = png(Qt::red, {1025, 8})}, 4 * 1024 * 1024, true},
        {"a GIF of a 1 x 1 frame on a 65535 x 200 screen", Reply{.body = gif({65535, 200})}, 4 * 1024 * 1024, true},
        {"a header claiming 60000 x 60000 pixels", Reply{.body = bomb}, 4 * 1024 * 1024, true},
        {"too many bytes", Reply{.body = png(Qt::red)}, 100, true},
    };
    // Each row gets its own path prefix, so routes and any cached replies from earlier rows never
    // answer for a later one.
    int index = 0;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const QString prefix = QStringLiteral("case%1/").arg(++index);
        if (row.reply)
            server.route(QLatin1Char('/') + prefix + tilePath({0, 0, 0}).mid(1), *row.reply);
        // A size refusal must log "too large" exactly once, and every other failure must log it
        // not at all. This separates the header check from a failed decode.
        testsupport::MessageCapture log;
        RasterTileSource source(network, rasterSource(base() + prefix, 0, 0), {.maxTileBytes = row.maxBytes});
        compose(source, kWorld);
        // A failed tile also stops being pending, so this waits for the failure itself.
        ASSERT_TRUE(testsupport::waitUntil([&] { return source.pendingCount() == 0; }));
        EXPECT_EQ(log.count(QStringLiteral("too large")), row.tooLarge ? 1 : 0) << log.lines().join('\n').toStdString();
        // Gives any late result time to land before the cache is checked.
        testsupport::spin(50ms);
        EXPECT_EQ(source.cache().count(), 0);
        const QImage frame = compose(source, kWorld);
        EXPECT_TRUE(maptest::near(frame.pixelColor(256, 256), Qt::white));
        // The second compose comes right after the failure, so a source that retried at once would
        // show 2 here.
        EXPECT_EQ(source.requestCount(), 1) << "a failed tile waits before it is asked for again";
    }
}

// Every format Qt can read is drawn if its size is within bounds, and the cache keeps the decoded
// size rather than scaling it to the 256 tile size.
TEST_F(RasterTileSourceTest, TilesOfEveryReadFormatUpToTheLimitAreDrawn)
{
    struct Row {
        const char* name;
        QByteArray body;
        QSize size;
    };
    std::vector<Row> rows = {
        {"PNG of 1024 pixels", png(Qt::red, {1024, 1024}), {1024, 1024}},
        {"JPEG", maptest::encodedImage(Qt::red, {256, 256}, "JPEG"), {256, 256}},
        {"GIF", gif({256, 256}), {256, 256}},
    };
    // WebP is added only when Qt's writer supports it, since encoding the test image needs that
    // plugin.
    if (QImageWriter::supportedImageFormats().contains("webp"))
        rows.push_back({"WebP", maptest::encodedImage(Qt::red, {512, 512}, "WEBP"), {512, 512}});
    int index = 0;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const QString prefix = QStringLiteral("format%1/").arg(++index);
        server.route(QLatin1Char('/') + prefix + tilePath({0, 0, 0}).mid(1), {.body = row.body});
        RasterTileSource source(network, rasterSource(base() + prefix, 0, 0));
        compose(source, kWorld);
        ASSERT_TRUE(testsupport::waitUntil([&] { return source.pendingCount() == 0; }));
        const auto image = source.cache().find({0, 0, 0});
        ASSERT_TRUE(image.has_value());
        EXPECT_EQ(image->size(), row.size);
    }
}

// A 2560 x 1440 window at pixel ratio 2 needs more tile memory than the cache's least bound:
// every tile is asked for once, and the view settles.
TEST_F(RasterTileSourceTest, AWideDenseViewSettlesWithOneRequestPerTile)
{
    const struct {
        const char* name;
        QString pattern;
        int tilePixels;
    } rows[] = {
        {"tiles made for the ratio", QStringLiteral("dense/{z}/{x}/{y}{ratio}.png"), 512},
        {"ordinary tiles of the finer level", QStringLiteral("plain/{z}/{x}/{y}.png"), 256},
    };
    // A 2560 x 1440 point view at zoom 12 spans many tiles, so the ratio-2 tiles add up past the
    // cache's default bound.
    const Transform view({2560, 1440}, {.center = LatLng{48.8566, 2.3522}, .zoom = 12});
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const QByteArray tile = png(QColor(0x80, 0xa0, 0xc0), {row.tilePixels, row.tilePixels});
        server.setHandler([tile](const testsupport::LoopbackServer::Request&) { return Reply{.body = tile}; });
        const int before = int(server.requests().size());
        StyleSource style = rasterSource(base());
        style.tiles = {base() + row.pattern};
        // At ratio 2 the source needs double-resolution tiles, either from the {ratio} template or
        // from the next finer level at 256 pixels.
        RasterTileSource source(network, style, {.devicePixelRatio = 2});
        // The frame holds 5120 x 2880 pixels, but its device pixel ratio of 2 keeps the painter in
        // the view's 2560 x 1440 points.
        QImage frame(view.size().toSize() * 2, QImage::Format_ARGB32_Premultiplied);
        frame.setDevicePixelRatio(2);
        QElapsedTimer clock;
        clock.start();
        bool complete = false;
        // compose returns true once every tile of the view is drawn. Spinning between frames lets
        // replies arrive, with 30 s as the give-up bound.
        while (!complete && clock.elapsed() < 30000) {
            QPainter painter(&frame);
            complete = source.compose(painter, view);
            painter.end();
            testsupport::spin(20ms);
        }
        ASSERT_TRUE(complete) << "the view never settled";
        const qint64 settled = clock.elapsed();
        // Repaints go on (markers move, a toast fades): nothing is asked for again.
        for (int frameCount = 0; frameCount < 20; ++frameCount) {
            QPainter painter(&frame);
            EXPECT_TRUE(source.compose(painter, view));
            painter.end();
            testsupport::spin(10ms);
        }
        // The server outlives the rows, so only requests made since this row began are counted.
        const auto requests = server.requests().mid(before);
        std::set<QByteArray> distinct;
        for (const auto& request : requests)
            distinct.insert(request.target);
        // The list and the set are the same size only if no target was requested twice.
        EXPECT_EQ(requests.size(), qsizetype(distinct.size())) << "a tile asked for twice";
        EXPECT_EQ(source.requestCount(), int(requests.size()));
        EXPECT_EQ(source.cache().count(), int(distinct.size()));
        // Four bytes per ARGB32 pixel, so a 512-pixel tile takes 1 MiB and a 256-pixel tile takes
        // 256 KiB.
        const qint64 tileBytes = qint64(row.tilePixels) * row.tilePixels * 4;
        // Together with the cache count above, this shows the cache holds the whole view even
        // though those bytes exceed the default Options().cacheBytes.
        EXPECT_GT(qint64(distinct.size()) * tileBytes, RasterTileSource::Options().cacheBytes)
            << "the view needs more than the cache's least bound";
        std::printf("%s: %zu tiles of %d pixels (%.1f MiB) settled in %lld ms with %lld requests; cache bound %.1f MiB\n",
                    row.name, distinct.size(), row.tilePixels, source.cache().totalBytes() / 1048576.0,
                    static_cast<long long>(settled), static_cast<long long>(requests.size()),
                    source.cache().maxBytes() / 1048576.0);
    }
}

// Each reply comes in two pieces 600 ms apart, so the first view is left while its tile is still
// in flight.
TEST_F(RasterTileSourceTest, TilesThatLeftTheViewAreCancelled)
{
    // Level 1 (source zoom 1): four tiles; a small view sees one at a time.
    const auto slow = [](QColor colour) {
        return Reply{.body = png(colour), .pieces = 2, .pieceDelay = std::chrono::milliseconds(600)};
    };
    server.route(tilePath({1, 0, 0}), slow(Qt::red));
    server.route(tilePath({1, 1, 1}), slow(Qt::blue));
    RasterTileSource source(network, rasterSource(base(), 1, 1));
    // Centred at 45 N, 90 W at zoom 1, the 64-point view lies inside the north-west quarter, tile
    // 1/0/0; the view below lies inside 1/1/1.
    const Transform northWest({64, 64}, {.center = LatLng{45, -90}, .zoom = 1});
    const Transform southEast({64, 64}, {.center = LatLng{-45, 90}, .zoom = 1});
    compose(source, northWest);
    EXPECT_EQ(source.pendingCount(), 1);
    testsupport::spin(100ms);
    compose(source, southEast);
    // Still one pending: the south-east request replaced the north-west one instead of joining it.
    EXPECT_EQ(source.pendingCount(), 1) << "the north-west tile's request was dropped";
    ASSERT_TRUE(testsupport::waitUntil([&] { return source.cache().count() == 1; }));
    // Long enough for the cancelled reply to have finished if it had kept going.
    testsupport::spin(800ms);
    EXPECT_FALSE(source.cache().contains({1, 0, 0})) << "a cancelled tile never lands";
    EXPECT_TRUE(source.cache().contains({1, 1, 1}));
}

// With 512-point tiles the source level equals the view zoom: level 0 at zoom 0, level 1 at zoom
// 1.
TEST_F(RasterTileSourceTest, ParentTilesStandInWhileChildrenLoad)
{
    server.route(tilePath({0, 0, 0}), {.body = png(Qt::green)});
    server.route(tilePath({1, 0, 0}), {.body = png(Qt::red), .pieces = 2, .pieceDelay = std::chrono::milliseconds(400)});
    // 512-point tiles: level 0 at zoom 0, level 1 at zoom 1.
    RasterTileSource source(network, rasterSource(base(), 0, 1, 512));
    compose(source, kWorld);
    ASSERT_TRUE(testsupport::waitUntil([&] { return source.cache().contains({0, 0, 0}); }));
    const Transform closer({64, 64}, {.center = LatLng{45, -90}, .zoom = 1});
    // The child is still 400 ms away, so the green parent is drawn scaled up over the child's
    // quarter.
    EXPECT_TRUE(maptest::near(compose(source, closer).pixelColor(32, 32), Qt::green)) << "the parent, enlarged";
    ASSERT_TRUE(testsupport::waitUntil([&] { return source.cache().contains({1, 0, 0}); }));
    EXPECT_TRUE(maptest::near(compose(source, closer).pixelColor(32, 32), Qt::red));
}

// The disk cache is parented to the network manager, which owns and deletes it. The max-age header
// lets the second load be answered from disk.
TEST_F(RasterTileSourceTest, TheDiskCacheServesASecondLoad)
{
    QTemporaryDir folder;
    auto* cache = new QNetworkDiskCache(&network);
    cache->setCacheDirectory(folder.path());
    network.setCache(cache);
    server.route(tilePath({0, 0, 0}),
                 {.contentType = "image/png", .body = png(Qt::red), .headers = {{"Cache-Control", "public, max-age=3600"}}});
    for (int load = 0; load < 2; ++load) {
        SCOPED_TRACE(load);
        // A new source per load, so its in-memory cache cannot serve the second load; only the
        // disk cache can.
        RasterTileSource source(network, rasterSource(base(), 0, 0));
        compose(source, kWorld);
        ASSERT_TRUE(testsupport::waitUntil([&] { return source.cache().count() == 1; }));
    }
    EXPECT_EQ(server.requestCount(tilePath({0, 0, 0})), 1);
}

TEST_F(RasterTileSourceTest, AServerThatNeverAnswersBlocksNothing)
{
    // A silent server accepts the request and never answers, so only the source's 400 ms deadline
    // can end it.
    server.setReply({.silent = true});
    const QString address = base();
    RasterTileSource source(network, rasterSource(address, 0, 0), {.timeout = 400ms});
    int ticks = 0;
    QTimer ticker;
    // The ticker fires every 20 ms, so at least 4 ticks in 200 ms show the event loop ran while
    // the request hung.
    QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
    ticker.start(20);
    QElapsedTimer clock;
    clock.start();
    compose(source, kWorld);
    EXPECT_LT(clock.elapsed(), 100);
    testsupport::spin(200ms);
    EXPECT_GE(ticks, 4) << "the event loop keeps running";
    EXPECT_EQ(source.pendingCount(), 1);
    // Allows 2 s for the 400 ms deadline; the cache stays empty because nothing arrived.
    ASSERT_TRUE(testsupport::waitUntil([&] { return source.pendingCount() == 0; }, 2s)) << "the deadline ends it";
    EXPECT_EQ(source.cache().count(), 0);
}

} // namespace
