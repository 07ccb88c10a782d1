// Size limits hold while the bytes stream in: a body that never ends is cut at its limit,
// also while the calling thread is busy, and costs little more than the limit.
#include "LoopbackServer.h"
#include "TestSupport.h"

#include "map/Errors.h"
#include "map/RasterTileSource.h"
#include "map/StyleFetch.h"

#include <QThread>

#include <gtest/gtest.h>

#include <functional>
#include <optional>

using namespace std::chrono_literals;

namespace {

// What the system's socket buffers may hold beyond a limit on the loopback interface.
constexpr qint64 kSocketBuffers = 16 * 1024 * 1024;

map::StyleSource rasterSource(const QString& base)
{
    map::StyleSource source;
    source.type = map::StyleSource::Type::Raster;
    source.tiles = {base + QStringLiteral("/endless/{z}/{x}/{y}.png")};
    return source;
}

// Starts one transfer of the endless body; gives whether it is over.
using Start = std::function<std::function<bool()>(QNetworkAccessManager&, const QString& base)>;

TEST(StreamedCapsTest, AnEndlessBodyIsCutAtItsLimit)
{
    struct Row {
        const char* name;
        qint64 limit;
        Start start;
    };
    const Row rows[] = {
        {"a tile", 4 * 1024 * 1024,
         [](QNetworkAccessManager& network, const QString& base) -> std::function<bool()> {
             auto source = std::make_shared<map::RasterTileSource>(network, rasterSource(base));
             QImage frame(256, 256, QImage::Format_ARGB32_Premultiplied);
             QPainter painter(&frame);
             source->compose(painter, map::Transform({256, 256}, {.center = map::LatLng{0, 0}, .zoom = 0}));
             return [source] { return source->pendingCount() == 0; };
         }},
        {"a TileJSON document", 1024 * 1024,
         [](QNetworkAccessManager& network, const QString& base) -> std::function<bool()> {
             map::StyleSource source;
             source.type = map::StyleSource::Type::Raster;
             source.url = base + QStringLiteral("/endless/source.json");
             auto raster = std::make_shared<map::RasterTileSource>(network, source);
             auto failed = std::make_shared<bool>(false);
             raster->setTileReadyHandler([failed] { *failed = true; });
             return [raster, failed] { return *failed; };
         }},
        {"a style", map::Style::kMaxBytes,
         [](QNetworkAccessManager& network, const QString& base) -> std::function<bool()> {
             auto result = std::make_shared<std::optional<map::ErrorCode>>();
             auto fetch = std::make_shared<map::StyleFetch>(network, QUrl(base + QStringLiteral("/endless/style.json")),
                                                            [result](base::Result<map::Style> style) {
                                                                EXPECT_FALSE(style.has_value());
                                                                if (!style)
                                                                    *result = map::ErrorCode(style.error().code());
                                                            });
             return [fetch, result] {
                 EXPECT_NE(result->value_or(map::ErrorCode::StyleTooLarge), map::ErrorCode::StyleNotLoaded);
                 return result->has_value();
             };
         }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        testsupport::LoopbackServer server;
        server.setReply({.endless = true});
        QNetworkAccessManager network;
        const auto over = row.start(network, server.baseAddress());
        ASSERT_TRUE(testsupport::waitUntil([&] { return server.endlessBytesSent() > 0; }));
        // A busy moment of the calling thread: the network thread must not read on meanwhile.
        QThread::msleep(400);
        ASSERT_TRUE(testsupport::waitUntil(over, 30s));
        // Once the connection is closed nothing more goes out.
        ASSERT_TRUE(testsupport::waitUntil([&] { return server.connectionCount() == 1; }));
        qint64 sent = -1;
        while (sent != server.endlessBytesSent()) {
            sent = server.endlessBytesSent();
            testsupport::spin(100ms);
        }
        EXPECT_GT(sent, row.limit);
        EXPECT_LT(sent, row.limit + kSocketBuffers) << sent << " bytes sent for a limit of " << row.limit;
        std::printf("%s: limit %lld bytes, %lld sent\n", row.name, static_cast<long long>(row.limit),
                    static_cast<long long>(sent));
    }
}

} // namespace
