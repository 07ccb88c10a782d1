/*
 * Tests StyleFetch, which downloads a map style over HTTP through a QNetworkAccessManager and
 * hands either the parsed style or an error to a completion callback. Each test serves canned
 * replies from a loopback server, constructs a StyleFetch, and spins the event loop with waitUntil
 * or spin until the callback fires or time runs out. The checks cover five things: completion
 * comes after the constructor returns, destroying the fetch stops its callback, a downloaded style
 * never gets a local file source read, parsing runs off the main thread, and a source over the
 * budget is dropped.
 */
#include "LoopbackServer.h"
#include "MapTestSupport.h"
#include "MessageCapture.h"
#include "TestSupport.h"

#include "map/Errors.h"
#include "map/StyleFetch.h"


#include <gtest/gtest.h>

#include <optional>

using map::ErrorCode;
using map::StyleFetch;

namespace {

// A minimal version-8 style with two layers. One source is builtin, and one points at a local file
// path; a fetched style must fill the first and leave the second without features.
const QByteArray kStyle =
    R"({"version":8,"sources":{"land":{"type":"geojson","data":"builtin:land"},"local":{"type":"geojson","data":"/etc/hosts"}},)"
    R"("layers":[{"id":"sea","type":"background"},{"id":"land","type":"fill","source":"land"}]})";

// The pieces and pieceDelay fields make the server send the body in chunks spaced in time, so a
// reply can be made slower than a fetch's timeout.
testsupport::LoopbackServer::Reply reply(int status, QByteArray body, int pieces = 1, int pieceDelayMs = 0)
{
    return {.status = status, .contentType = "application/json", .body = std::move(body), .pieces = pieces,
            .pieceDelay = std::chrono::milliseconds(pieceDelayMs)};
}

} // namespace

TEST(StyleFetchTest, FetchesRemoteStylesWithinLimits)
{
    testsupport::LoopbackServer server;
    server.route("/style.json", reply(200, kStyle));
    server.route("/missing.json", reply(404, "no"));
    // Leading whitespace keeps this valid JSON, but 5000 spaces alone already exceed the 4000-byte
    // maxBytes used below, so only the size check can fail it.
    server.route("/huge.json", reply(200, QByteArray(5000, ' ') + kStyle));
    // Four pieces 400 ms apart stretch the body well past the 600 ms timeout given to each fetch.
    server.route("/slow.json", reply(200, kStyle, 4, 400));
    server.route("/garbage.json", reply(200, "<html>"));
    struct Row {
        const char* name;
        QUrl url;
        std::optional<ErrorCode> error;
        // When left empty, only the error code is compared.
        QString description = {}; // when it is checked
    };
    const Row rows[] = {
        {"a style", server.url("/style.json"), {}},
        {"not found", server.url("/missing.json"), ErrorCode::StyleNotLoaded,
         "The map style could not be loaded: HTTP status 404"},
        {"longer than allowed", server.url("/huge.json"), ErrorCode::StyleTooLarge},
        {"slower than allowed", server.url("/slow.json"), ErrorCode::StyleNotLoaded,
         "The map style could not be loaded: no answer within 0.6 s"},
        {"nothing listens", QUrl(testsupport::closedLoopbackAddress() + QStringLiteral("/style.json")), ErrorCode::StyleNotLoaded,
         "The map style could not be loaded: Connection refused"},
        {"not a style", server.url("/garbage.json"), ErrorCode::StyleUnreadable},
        {"not http", QUrl("ftp://127.0.0.1/style.json"), ErrorCode::UnsupportedAddress},
    };
    QNetworkAccessManager network;
    for (const auto& row : rows) {
        // This stays empty until the callback runs, so has_value() marks completion.
        std::optional<base::Result<map::Style>> result;
        StyleFetch fetch(network, row.url, [&](base::Result<map::Style> style) { result = std::move(style); },
                         {.maxBytes = 4000, .timeout = std::chrono::milliseconds(600)});
        // Even an error known before any I/O, such as the ftp address, must be delivered from the
        // event loop and not from inside the constructor.
        EXPECT_FALSE(result.has_value()) << row.name << ": the completion runs later than the call";
        // ASSERT stops this row's checks before an empty optional is dereferenced below.
        ASSERT_TRUE(testsupport::waitUntil([&] { return result.has_value(); })) << row.name;
        if (row.error) {
            ASSERT_FALSE(result->has_value()) << row.name;
            EXPECT_EQ(result->error().code(), int(*row.error)) << row.name;
            if (!row.description.isEmpty()) {
                EXPECT_EQ(result->error().localizedDescription(), row.description) << row.name;
            }
            continue;
        }
        ASSERT_TRUE(result->has_value()) << row.name;
        // The first dereference opens the optional and the second opens the Result.
        const auto& style = **result;
        EXPECT_EQ(style.layers.size(), 2u);
        ASSERT_TRUE(style.sources.at("land").features);
        // A style from the network does not get a local file read for it.
        EXPECT_FALSE(style.sources.at("local").features);
    }
}

TEST(StyleFetchTest, ADroppedFetchNeverCompletes)
{
    testsupport::LoopbackServer server;
    server.route("/slow.json", reply(200, kStyle, 3, 100));
    QNetworkAccessManager network;
    bool completed = false;
    {
        // The fetch is destroyed after 50 ms, while the three-piece reply is still arriving. The
        // following 500 ms of spinning leave time for the reply to finish, so a callback that was
        // not cancelled by destruction would set completed.
        StyleFetch fetch(network, server.url("/slow.json"), [&](base::Result<map::Style>) { completed = true; });
        testsupport::spin(std::chrono::milliseconds(50));
    }
    testsupport::spin(std::chrono::milliseconds(500));
    EXPECT_FALSE(completed);
}

TEST(StyleFetchTest, AStyleIsReadOffTheCallingThreadWithinItsBudget)
{
    // 250,000 point features: more than a source may hold, in a 19 MB document.
    QByteArray features;
    // The finished document is about 19 MB, so reserving 20 MB avoids repeated reallocation while
    // appending.
    features.reserve(20 * 1024 * 1024);
    for (int i = 0; i < 250'000; ++i) {
        features += i ? "," : "";
        // The coordinates cycle through -180..179 and -85..84, so every point is a valid longitude
        // and latitude.
        features += R"({"type":"Feature","properties":{},"geometry":{"type":"Point","coordinates":[)"
                  + QByteArray::number(i % 360 - 180) + "," + QByteArray::number(i % 170 - 85) + "]}}";
    }
    const QByteArray style = R"({"version":8,"sources":{)"
                             R"("big":{"type":"geojson","data":{"type":"FeatureCollection","features":[)" + features + R"(]}},)"
                             R"("local":{"type":"geojson","data":"/etc/hosts"},"land":{"type":"geojson","data":"builtin:land"}},)"
                             R"("layers":[{"id":"land","type":"fill","source":"land"}]})";
    testsupport::LoopbackServer server;
    server.route("/style.json", reply(200, style));
    QNetworkAccessManager network;
    // Captures log lines together with the thread that wrote them, so the test can count lines
    // written off the main thread.
    testsupport::MessageCapture log;
    std::optional<base::Result<map::Style>> result;
    // No limits are passed, so the default maxBytes and timeout must admit this 19 MB body for the
    // test to succeed.
    StyleFetch fetch(network, server.url("/style.json"), [&](base::Result<map::Style> read) { result = std::move(read); },
                     {.userAgent = "Tester/2.0 (+https://example.org/)"});
    // Sixty seconds allows for building and parsing a very large document on a slow machine.
    ASSERT_TRUE(testsupport::waitUntil([&] { return result.has_value(); }, std::chrono::seconds(60)));
    ASSERT_TRUE(result->has_value());
    EXPECT_FALSE((*result)->sources.contains("big")) << "a source over the budget is left out";
    EXPECT_FALSE((*result)->sources.at("local").features);
    EXPECT_TRUE((*result)->sources.at("land").features);
    // Exactly one line about the dropped "big" source and one about the unread "local" source must
    // come from a worker thread. This shows the style is read off the calling thread.
    EXPECT_EQ(log.countOffMainThread(QStringLiteral("big")), 1) << log.lines().join('\n').toStdString();
    EXPECT_EQ(log.countOffMainThread(QStringLiteral("local")), 1) << log.lines().join('\n').toStdString();
    // The builtin and local data add no requests to the server, and the one request carries the
    // configured User-Agent.
    ASSERT_EQ(server.requests().size(), 1);
    EXPECT_EQ(server.requests().first().header("User-Agent"), "Tester/2.0 (+https://example.org/)");
}
