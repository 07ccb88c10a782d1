/*
 * Exercises NetworkService against a LoopbackServer that answers each request with whatever reply
 * was last set. Each test points a service at the server's base address under the "api2" path and
 * sends a box request. It waits on an Outcome for the completion count, then inspects the stored
 * Result. The tests cover the query encoding, failures, cancellation by a later send, refusal and
 * timeout, the service being destroyed mid-request, reply-size limits for plain and gzipped
 * bodies, and the default configuration.
 */
#include "core/NetworkService.h"
#include "http/Errors.h"

#include "Compression.h"
#include "LoopbackServer.h"
#include "TestSupport.h"

#include <QUrlQuery>

#include <gtest/gtest.h>

using namespace core;
using namespace std::chrono_literals;

namespace {

// A fixed zoom-12 request over a small box with the years 1826 to 2000. Each test takes a fresh
// one, so no request object is shared between sends.
std::shared_ptr<PhotosRequest> boxRequest()
{
    auto request = std::make_shared<PhotosRequest>();
    request->zoom = 12;
    request->geometry = PhotosRequest::ring(59.95, 30.4, 59.9, 30.3);
    request->year = 1826;
    request->year2 = 2000;
    return request;
}

testsupport::LoopbackServer::Reply json(int status, QByteArray body)
{
    return {.status = status, .contentType = "application/json", .body = std::move(body)};
}

// Counts completion calls and keeps the last result. The completion captures this, so an Outcome
// must live at least until the waits that read it are over; each test keeps it on its stack for
// that long.
struct Outcome {
    int calls = 0;
    std::optional<base::Result<Response<PhotosResponseData>>> last;
    NetworkLayer::Completion completion()
    {
        return [this](base::Result<Response<PhotosResponseData>> result) {
            ++calls;
            last = std::move(result);
        };
    }
};

} // namespace

TEST(NetworkService, SendsMethodAndParamsAsEncodedQuery)
{
    testsupport::LoopbackServer server;
    server.setReply(json(200, R"({"result":{"clusters":[],"photos":[]}})"));
    auto service = std::make_shared<NetworkService>(server.baseAddress(), QStringLiteral("api2"));
    Outcome outcome;
    const auto request = boxRequest();
    service->send(request, outcome.completion());
    ASSERT_TRUE(testsupport::waitUntil([&] { return outcome.calls == 1; }));
    ASSERT_TRUE(outcome.last->has_value());

    ASSERT_EQ(server.requests().size(), 1);
    const QByteArray line = server.requests()[0].requestLine;
    ASSERT_TRUE(line.startsWith("GET /api2?method=photo.getByBounds&params=")) << line.constData();
    // The request line has the form "GET <target> HTTP/x", so the part at index 1 after splitting
    // on spaces is the target. value(1) gives an empty array if the line has no space.
    const QByteArray target = line.split(' ').value(1);
    // Sub-delimiters and blanks are escaped; the value decodes back to the params text exactly.
    const QByteArray encodedParams = target.mid(target.indexOf("params=") + 7);
    for (char c : QByteArray(" {}[]\",:"))
        EXPECT_FALSE(encodedParams.contains(c)) << c;
    // Percent-decoding the raw query value must give paramsText character for character. This
    // shows the encoding loses nothing, such as a '+' read back as a space.
    EXPECT_EQ(QString::fromUtf8(QByteArray::fromPercentEncoding(encodedParams)), request->paramsText());
}

TEST(NetworkService, FailuresReachTheCompletion)
{
    testsupport::LoopbackServer server;
    auto service = std::make_shared<NetworkService>(server.baseAddress(), QStringLiteral("api2"));
    const struct {
        const char* name;
        int status;
        QByteArray body;
        bool success;
        QString description;
    } cases[] = {
        {"message", 200, R"({"message":"Too many requests"})", false, "Too many requests"},
        {"not json", 200, "<html>Bad gateway</html>", false, {}},
        {"error status with JSON body", 500, R"({"result":{"photos":[],"clusters":[]}})", true, {}},
        {"error status with message", 503, R"({"message":"Maintenance"})", false, "Maintenance"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        server.setReply(json(c.status, c.body));
        Outcome outcome;
        service->send(boxRequest(), outcome.completion());
        ASSERT_TRUE(testsupport::waitUntil([&] { return outcome.calls == 1; }));
        ASSERT_EQ(outcome.last->has_value(), c.success);
        // An empty expected description skips the text check, as for the HTML body, where only the
        // failure itself is asserted.
        if (!c.success && !c.description.isEmpty()) {
            EXPECT_EQ(outcome.last->error().localizedDescription(), c.description);
        }
    }
}

TEST(NetworkService, ASecondSendCancelsTheFirstSilently)
{
    testsupport::LoopbackServer server;
    server.setReply(json(200, R"({"result":{}})"));
    auto service = std::make_shared<NetworkService>(server.baseAddress(), QStringLiteral("api2"));
    Outcome first;
    Outcome second;
    service->send(boxRequest(), first.completion());
    service->send(boxRequest(), second.completion());
    ASSERT_TRUE(testsupport::waitUntil([&] { return second.calls == 1; }));
    // Waiting a further 100 ms gives a late completion of the first send time to arrive; it must
    // not, so the first call is dropped without even an error.
    testsupport::spin(100ms);
    EXPECT_EQ(first.calls, 0);
    EXPECT_TRUE(second.last->has_value());
}

TEST(NetworkService, RefusedConnectionAndTimeOutAreErrors)
{
    const quint16 closedPort = testsupport::closedLoopbackPort();
    auto refused = std::make_shared<NetworkService>(QStringLiteral("http://127.0.0.1:%1").arg(closedPort), QStringLiteral("api2"));
    Outcome refusedOutcome;
    refused->send(boxRequest(), refusedOutcome.completion());
    ASSERT_TRUE(testsupport::waitUntil([&] { return refusedOutcome.calls == 1; }, 10s));
    ASSERT_FALSE(refusedOutcome.last->has_value());
    // A refused connection must come back as a real error, not as the cancelled kind that a
    // superseded request produces.
    EXPECT_FALSE(http::isCancelled(refusedOutcome.last->error()));

    testsupport::LoopbackServer quiet;
    quiet.setReply({.silent = true});
    auto configuration = NetworkService::archiveConfiguration();
    // Both timeouts are cut to 300 ms so that the silent server ends in TimedOut well inside the
    // 10 s wait.
    configuration.requestTimeout = 300ms;
    configuration.resourceTimeout = 300ms;
    auto slow = std::make_shared<NetworkService>(quiet.baseAddress(), QStringLiteral("api2"), configuration);
    Outcome timedOut;
    slow->send(boxRequest(), timedOut.completion());
    ASSERT_TRUE(testsupport::waitUntil([&] { return timedOut.calls == 1; }, 10s));
    ASSERT_FALSE(timedOut.last->has_value());
    EXPECT_TRUE(timedOut.last->error().is(http::kErrorDomain, int(http::ErrorCode::TimedOut)));
}

TEST(NetworkService, NoCompletionForASuccessAfterTheServiceIsGone)
{
    testsupport::LoopbackServer server;
    server.setReply(json(200, R"({"result":{}})"));
    auto service = std::make_shared<NetworkService>(server.baseAddress(), QStringLiteral("api2"));
    Outcome outcome;
    service->send(boxRequest(), outcome.completion());
    // The service is released while the request is in flight. The 200 ms spin then gives the reply
    // time to come in, and the completion must stay uncalled.
    service.reset();
    testsupport::spin(200ms);
    EXPECT_EQ(outcome.calls, 0);
}

TEST(NetworkService, AReplyAsLargeAsADenseCityArrivesAndAnEndlessOneIsCutOff)
{
    // 120,000 photos with long titles: about 25 MB, more than a dense city at zoom 17 gives.
    constexpr int photoCount = 120'000;
    QByteArray dense = R"({"result":{"clusters":[],"photos":[)";
    for (int i = 0; i < photoCount; ++i) {
        if (i > 0)
            dense += ',';
        // Base-36 indices keep each file name distinct. Each entry is roughly 200 bytes, so
        // 120,000 of them reach about 25 MB.
        dense += R"({"cid":)" + QByteArray::number(1'000'000 + i) + R"(,"file":"x/y/z/)" + QByteArray::number(i, 36)
            + R"(abcdefghijklmnop.jpg","year":1900,"year2":1910,"dir":"ne","geo":[55.75,37.62],"title":"Tverskaya street, the corner of the boulevard, a view towards the square"})";
    }
    dense += "]}}";
    // Guards that the body really is above 20 MB before the test relies on it.
    ASSERT_GT(dense.size(), 20'000'000);

    testsupport::LoopbackServer server;
    auto service = std::make_shared<NetworkService>(server.baseAddress(), QStringLiteral("api2"));
    server.setReply(json(200, dense));
    Outcome whole;
    service->send(boxRequest(), whole.completion());
    ASSERT_TRUE(testsupport::waitUntil([&] { return whole.calls == 1; }, 30s));
    ASSERT_TRUE(whole.last->has_value()) << whole.last->error().localizedDescription().toStdString();
    EXPECT_EQ(whole.last->value().result->photos.size(), photoCount);

    // An endless reply never finishes, so only the reply-size limit can end it, giving
    // ReplyTooLarge rather than a timeout.
    server.setReply({.endless = true});
    Outcome endless;
    service->send(boxRequest(), endless.completion());
    ASSERT_TRUE(testsupport::waitUntil([&] { return endless.calls == 1; }, 30s));
    ASSERT_FALSE(endless.last->has_value());
    EXPECT_TRUE(endless.last->error().is(http::kErrorDomain, int(http::ErrorCode::ReplyTooLarge)));
}

// A compressed reply arrives decoded; one that expands past the reply limit (1 GiB from 1 MB)
// ends as too large once its decoded size passes the limit, not at the 30 s deadline.
TEST(NetworkService, ACompressedReplyArrivesAndAGzipBombEndsAsTooLarge)
{
    testsupport::LoopbackServer server;
    auto service = std::make_shared<NetworkService>(server.baseAddress(), QStringLiteral("api2"));
    const QByteArray reply = R"({"result":{"clusters":[],"photos":[{"cid":7,"file":"a/b/c.jpg","year":1900,"year2":1910,"geo":[55.75,37.62],"title":"Gzipped"}]}})";
    server.setReply({.status = 200, .contentType = "application/json",
                     .body = testsupport::compressed(reply, testsupport::Compression::Gzip),
                     .headers = {{"Content-Encoding", "gzip"}}});
    Outcome compressed;
    service->send(boxRequest(), compressed.completion());
    ASSERT_TRUE(testsupport::waitUntil([&] { return compressed.calls == 1; }, 60s));
    ASSERT_TRUE(compressed.last->has_value()) << compressed.last->error().localizedDescription().toStdString();
    ASSERT_EQ(compressed.last->value().result->photos.size(), 1);

    // 1 GiB of zeros compresses to roughly 1 MB. The limit checked in the configuration test lies
    // below 1 GiB, so the decoded size must pass it.
    server.setReply({.status = 200, .contentType = "application/json", .body = testsupport::gzipOfZeros(1LL << 30),
                     .headers = {{"Content-Encoding", "gzip"}}});
    Outcome bomb;
    service->send(boxRequest(), bomb.completion());
    ASSERT_TRUE(testsupport::waitUntil([&] { return bomb.calls == 1; }, 60s));
    ASSERT_FALSE(bomb.last->has_value());
    EXPECT_TRUE(bomb.last->error().is(http::kErrorDomain, int(http::ErrorCode::ReplyTooLarge)))
        << bomb.last->error().localizedDescription().toStdString();
}

TEST(NetworkService, ArchiveConfigurationUsesThirtySecondsAndNoCache)
{
    const auto configuration = NetworkService::archiveConfiguration();
    EXPECT_EQ(configuration.requestTimeout, 30s);
    EXPECT_EQ(configuration.resourceTimeout, 30s);
    EXPECT_EQ(configuration.cachePolicy, http::CachePolicy::ReloadIgnoringLocalCacheData);
    // Keeps the reply limit below the 1 GiB gzip bomb, so that test ends in ReplyTooLarge.
    EXPECT_LT(configuration.maximumReplySize, 1LL << 30);
}
