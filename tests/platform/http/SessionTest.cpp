/*
 * Tests for http::Session against a LoopbackServer. They cover query encoding, responses for any
 * status, request headers, cancellation, timeouts, redirect and secure-connection policy, reply
 * size limits, and content decoding. Each request gets its completion from recorder(), which
 * writes into a shared Outcome. Each test spins the event loop with waitUntil until the completion
 * has run, then inspects the result or error code. Several tests spin a further while afterwards,
 * so that a second, wrong completion would have time to show up in the call count.
 */
#include "http/Errors.h"
#include "http/Session.h"

#include "Compression.h"
#include "LoopbackServer.h"
#include "TestSupport.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

using namespace std::chrono_literals;
using testsupport::LoopbackServer;
using testsupport::spin;
using testsupport::waitUntil;

namespace {

// What a completion received; shared so that a late completion never writes into a dead test.
struct Outcome {
    // The count of completion calls. The tests check it to catch a completion that runs twice or
    // too early.
    int calls = 0;
    // Stays empty until the completion has run.
    std::optional<base::Result<http::Response>> result;

    bool done() const { return calls > 0; }
    // Valid only on success, so callers first assert has_value.
    const http::Response& response() const { return result->value(); }
    const base::Error& error() const { return result->error(); }
};

// The completion captures a copy of the shared_ptr, so the Outcome lives as long as the completion
// does, even after the test returns.
std::pair<std::shared_ptr<Outcome>, http::Session::Completion> recorder()
{
    auto outcome = std::make_shared<Outcome>();
    return {outcome, [outcome](base::Result<http::Response> result) {
                ++outcome->calls;
                outcome->result = std::move(result);
            }};
}

// The whole-transfer limit defaults to an hour, so only the inactivity limit matters unless a test
// passes a second value.
http::SessionConfiguration timeouts(std::chrono::milliseconds request, std::chrono::milliseconds resource = 1h)
{
    http::SessionConfiguration configuration;
    configuration.requestTimeout = request;
    configuration.resourceTimeout = resource;
    return configuration;
}

http::SessionConfiguration sizeLimit(qint64 bytes)
{
    http::SessionConfiguration configuration;
    configuration.maximumReplySize = bytes;
    return configuration;
}

// For failure messages: the error a completion received, or that it received none.
std::string describe(const Outcome& outcome)
{
    // Both a missing result and a success describe themselves as "no error".
    if (!outcome.result || outcome.result->has_value())
        return "no error";
    const base::Error& error = outcome.error();
    return QStringLiteral("%1 %2: %3").arg(error.domain()).arg(error.code()).arg(error.localizedDescription()).toStdString();
}

bool hasErrorCode(const Outcome& outcome, http::ErrorCode code)
{
    // Checks the domain as well as the code, so an error from another domain with the same number
    // does not match.
    return outcome.result && !outcome.result->has_value()
        && outcome.error().is(http::kErrorDomain, static_cast<int>(code));
}

} // namespace

// Query items must come out sorted by key, with equal keys keeping their order. Everything except
// unreserved characters must be percent-encoded, and non-ASCII text is escaped as its UTF-8 bytes.
TEST(HttpSession, WritesQueryItemsSortedAndFullyPercentEncoded)
{
    struct Case {
        const char* name;
        QString path;
        http::QueryItems query;
        QByteArray target;
    };
    const Case cases[] = {
        {"json params with delimiters",
         QStringLiteral("/api2"),
         {{QStringLiteral("method"), QStringLiteral("photo.getByBounds")},
          {QStringLiteral("params"), QStringLiteral(R"({"z":12, "a":[1, 2]}&=+/?#)")}},
         "/api2?method=photo.getByBounds&params=%7B%22z%22%3A12%2C%20%22a%22%3A%5B1%2C%202%5D%7D%26%3D%2B%2F%3F%23"},
        {"sorted by key, equal keys keep their order",
         QStringLiteral("/s"),
         {{QStringLiteral("b"), QStringLiteral("2")},
          {QStringLiteral("a"), QStringLiteral("first")},
          {QStringLiteral("c"), QStringLiteral("3")},
          {QStringLiteral("a"), QStringLiteral("second")}},
         "/s?a=first&a=second&b=2&c=3"},
        {"unreserved kept, every delimiter and non-ASCII escaped",
         QStringLiteral("/u"),
         {{QStringLiteral("k y"), QStringLiteral("AZaz09-._~ :@!$'()*,;[]%")}, {QStringLiteral("city"), QStringLiteral("Санкт")}},
         "/u?city=%D0%A1%D0%B0%D0%BD%D0%BA%D1%82&k%20y=AZaz09-._~%20%3A%40%21%24%27%28%29%2A%2C%3B%5B%5D%25"},
        {"empty value",
         QStringLiteral("/e"),
         {{QStringLiteral("empty"), QString()}},
         "/e?empty="},
        {"appended to the address's own query",
         QStringLiteral("/q?x=1%2F2"),
         {{QStringLiteral("a"), QStringLiteral("b/c")}},
         "/q?x=1%2F2&a=b%2Fc"},
    };

    LoopbackServer server;
    http::Session session;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The session and server are shared by all cases, so each case checks only the one request
        // it added.
        const qsizetype before = server.requests().size();
        auto [outcome, completion] = recorder();
        session.get(server.url(c.path), c.query, completion);
        ASSERT_TRUE(waitUntil([&] { return outcome->done(); }));
        ASSERT_TRUE(outcome->result->has_value()) << describe(*outcome);
        ASSERT_EQ(server.requests().size(), before + 1);
        // The request line is compared as the server received it, so the encoding is checked byte
        // for byte.
        EXPECT_EQ(server.requests().last().requestLine, "GET " + c.target + " HTTP/1.1");
    }
}

TEST(HttpSession, AnyStatusWithABodyIsAResponse)
{
    struct Case {
        int status;
    };
    // Client and server error statuses with a body must still arrive as a successful Response, not
    // as an error.
    const Case cases[] = {{200}, {400}, {404}, {500}, {503}};

    LoopbackServer server;
    http::Session session;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        const QByteArray body = R"({"message":"status )" + QByteArray::number(c.status) + "\"}";
        server.setReply({.status = c.status, .body = body, .headers = {{"X-Reply", "yes"}}});
        auto [outcome, completion] = recorder();
        session.get(server.url(QStringLiteral("/status")), {}, completion);
        ASSERT_TRUE(waitUntil([&] { return outcome->done(); }));
        ASSERT_TRUE(outcome->result->has_value()) << describe(*outcome);
        EXPECT_EQ(outcome->response().statusCode, c.status);
        EXPECT_EQ(outcome->response().data, body);
        // Looked up in lower case although sent as "X-Reply", so header lookup ignores case.
        EXPECT_EQ(outcome->response().header("x-reply"), "yes");
    }
}

TEST(HttpSession, PostCarriesMethodBodyAndOnlyTheRequestsHeaders)
{
    LoopbackServer server;
    http::Session session;
    http::Request request;
    request.method = "POST";
    request.url = server.url(QStringLiteral("/submit"));
    request.query = {{QStringLiteral("v"), QStringLiteral("1")}};
    request.headers = {{"Content-Type", "application/json"}, {"X-Token-Kind", "device"}};
    request.body = R"({"token":"abc"})";
    auto [outcome, completion] = recorder();
    session.send(request, completion);
    ASSERT_TRUE(waitUntil([&] { return outcome->done(); }));
    ASSERT_TRUE(outcome->result->has_value()) << describe(*outcome);

    ASSERT_EQ(server.requests().size(), 1);
    const auto received = server.requests().first();
    EXPECT_EQ(received.requestLine, "POST /submit?v=1 HTTP/1.1");
    EXPECT_EQ(received.body, request.body);
    EXPECT_EQ(received.header("content-type"), "application/json");
    EXPECT_EQ(received.header("x-token-kind"), "device");
    // Besides the request's own headers only those the HTTP stack always writes.
    const QList<QByteArray> allowed = {"host", "content-length", "connection", "accept-encoding", "accept-language",
                                       "user-agent", "content-type", "x-token-kind"};
    // Every received header must be one of the allowed names, compared in lower case.
    for (const auto& [name, value] : received.headers)
        EXPECT_TRUE(allowed.contains(name.toLower())) << name.constData() << ": " << value.constData();
}

TEST(HttpSession, CancelCompletesOnceWithCancelledLaterThanTheCall)
{
    LoopbackServer server;
    // A silent server accepts the request but never replies, so it stays running until cancelled.
    server.setReply({.silent = true});
    http::Session session;
    auto [outcome, completion] = recorder();
    auto handle = session.get(server.url(), {}, completion);
    // The test waits until the server has the request, so that cancel hits a transfer in flight.
    ASSERT_TRUE(waitUntil([&] { return server.requests().size() == 1; }));
    EXPECT_FALSE(handle->isFinished());

    handle->cancel();
    // The handle reports finished as soon as cancel returns, before the completion has run.
    EXPECT_TRUE(handle->isFinished());
    EXPECT_EQ(outcome->calls, 0) << "the completion must not run inside cancel()";
    // A second cancel must not cause a second completion, which the count checked after the spin
    // confirms.
    handle->cancel();

    ASSERT_TRUE(waitUntil([&] { return outcome->done(); }));
    // Running the event loop another 200 ms gives any extra completion time to arrive.
    spin(200ms);
    EXPECT_EQ(outcome->calls, 1);
    ASSERT_FALSE(outcome->result->has_value());
    EXPECT_TRUE(http::isCancelled(outcome->error()));
    EXPECT_FALSE(outcome->error().localizedDescription().isEmpty());
}

TEST(HttpSession, CancelAfterCompletionChangesNothing)
{
    LoopbackServer server;
    server.setReply({.body = "done"});
    http::Session session;
    auto [outcome, completion] = recorder();
    auto handle = session.get(server.url(), {}, completion);
    // Even for a fast server, the completion is not called inside get.
    EXPECT_EQ(outcome->calls, 0) << "completions run later than the call";
    ASSERT_TRUE(waitUntil([&] { return outcome->done(); }));
    EXPECT_TRUE(handle->isFinished());
    handle->cancel();
    spin(100ms);
    EXPECT_EQ(outcome->calls, 1);
    ASSERT_TRUE(outcome->result->has_value());
    EXPECT_EQ(outcome->response().data, "done");
}

TEST(HttpSession, DestroyingTheSessionCancelsRunningRequests)
{
    LoopbackServer server;
    server.setReply({.silent = true});
    auto [outcome, completion] = recorder();
    std::shared_ptr<http::RequestHandle> handle;
    {
        http::Session session;
        handle = session.get(server.url(), {}, completion);
        ASSERT_TRUE(waitUntil([&] { return server.requests().size() == 1; }));
    }
    ASSERT_TRUE(waitUntil([&] { return outcome->done(); }));
    spin(100ms);
    EXPECT_EQ(outcome->calls, 1);
    EXPECT_TRUE(hasErrorCode(*outcome, http::ErrorCode::Cancelled));
    EXPECT_TRUE(handle->isFinished());
    // cancel on a handle whose session is gone must still be callable.
    handle->cancel();
}

TEST(HttpSession, RefusedConnectionFailsQuickly)
{
    http::Session session(timeouts(30s));
    auto [outcome, completion] = recorder();
    QElapsedTimer clock;
    clock.start();
    // Nothing listens on this port. The refusal must come well inside the 30 s inactivity limit,
    // under 3 s.
    session.get(QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(testsupport::closedLoopbackPort())), {}, completion);
    ASSERT_TRUE(waitUntil([&] { return outcome->done(); }, 5s));
    EXPECT_LT(clock.elapsed(), 3000);
    EXPECT_TRUE(hasErrorCode(*outcome, http::ErrorCode::CannotConnect)) << describe(*outcome);
    EXPECT_EQ(outcome->error().localizedDescription(), "Could not connect to the server.");
}

TEST(HttpSession, UnusableAddressesFailWithBadURL)
{
    // The cases are an empty URL, an unsupported scheme, a relative path, and a scheme with no
    // host.
    const QUrl urls[] = {QUrl(), QUrl(QStringLiteral("ftp://127.0.0.1/file")), QUrl(QStringLiteral("/relative/path")),
                         QUrl(QStringLiteral("http://"))};
    http::Session session;
    for (const QUrl& url : urls) {
        SCOPED_TRACE(url.toString().toStdString());
        auto [outcome, completion] = recorder();
        auto handle = session.get(url, {{QStringLiteral("a"), QStringLiteral("b")}}, completion);
        // Even an unusable URL completes later than the call.
        EXPECT_EQ(outcome->calls, 0);
        ASSERT_TRUE(waitUntil([&] { return outcome->done(); }));
        EXPECT_TRUE(hasErrorCode(*outcome, http::ErrorCode::BadURL)) << describe(*outcome);
        EXPECT_TRUE(handle->isFinished());
    }
}

TEST(HttpSession, SilentServerTimesOutAfterTheInactivityLimit)
{
    LoopbackServer server;
    server.setReply({.silent = true});
    http::Session session(timeouts(300ms));
    auto [outcome, completion] = recorder();
    QElapsedTimer clock;
    clock.start();
    session.get(server.url(), {}, completion);
    ASSERT_TRUE(waitUntil([&] { return outcome->done(); }, 5s));
    const qint64 elapsed = clock.elapsed();
    // The lower bound of 280 ms allows 20 ms of clock slack. The upper bound shows that it is this
    // limit, and nothing later, that ends the request.
    EXPECT_GE(elapsed, 280);
    EXPECT_LT(elapsed, 2000);
    EXPECT_TRUE(hasErrorCode(*outcome, http::ErrorCode::TimedOut)) << describe(*outcome);
    EXPECT_FALSE(http::isCancelled(outcome->error()));
    EXPECT_EQ(outcome->error().localizedDescription(), "The request timed out.");
    spin(100ms);
    EXPECT_EQ(outcome->calls, 1);
}

TEST(HttpSession, SlowButSteadyReplyOutlivesTheInactivityLimit)
{
    LoopbackServer server;
    // Ten pieces 60 ms apart take about 600 ms in all, past the 250 ms limit, yet no single
    // silence reaches it. The limit is on silence, not on the whole transfer.
    server.setReply({.body = "0123456789", .pieces = 10, .pieceDelay = 60ms});
    http::Session session(timeouts(250ms));
    auto [outcome, completion] = recorder();
    session.get(server.url(), {}, completion);
    ASSERT_TRUE(waitUntil([&] { return outcome->done(); }, 5s));
    ASSERT_TRUE(outcome->result->has_value()) << describe(*outcome);
    EXPECT_EQ(outcome->response().data, "0123456789");
}

TEST(HttpSession, WholeTransferLimitStopsASlowReply)
{
    LoopbackServer server;
    // The 100 pieces at 50 ms would take about 5 s. The 400 ms whole-transfer limit cuts them off,
    // while the 2 s inactivity limit is never reached.
    server.setReply({.body = QByteArray(100, 'x'), .pieces = 100, .pieceDelay = 50ms});
    http::Session session(timeouts(2s, 400ms));
    auto [outcome, completion] = recorder();
    QElapsedTimer clock;
    clock.start();
    session.get(server.url(), {}, completion);
    ASSERT_TRUE(waitUntil([&] { return outcome->done(); }, 5s));
    EXPECT_GE(clock.elapsed(), 380);
    EXPECT_LT(clock.elapsed(), 2000);
    EXPECT_TRUE(hasErrorCode(*outcome, http::ErrorCode::TimedOut)) << describe(*outcome);
}

TEST(HttpSession, ReloadPolicyAsksTheNetworkAndKeepsTheConfiguration)
{
    LoopbackServer server;
    // max-age would allow the reply to be cached. The reload policy must still send the second
    // request to the server.
    server.setReply({.body = "fresh", .headers = {{"Cache-Control", "max-age=3600"}}});
    http::SessionConfiguration configuration = timeouts(30s, 30s);
    configuration.cachePolicy = http::CachePolicy::ReloadIgnoringLocalCacheData;
    http::Session session(configuration);
    EXPECT_EQ(session.configuration().requestTimeout, 30s);
    EXPECT_EQ(session.configuration().cachePolicy, http::CachePolicy::ReloadIgnoringLocalCacheData);
    for (int i = 0; i < 2; ++i) {
        auto [outcome, completion] = recorder();
        session.get(server.url(QStringLiteral("/same")), {}, completion);
        ASSERT_TRUE(waitUntil([&] { return outcome->done(); }));
        ASSERT_TRUE(outcome->result->has_value()) << describe(*outcome);
    }
    EXPECT_EQ(server.requests().size(), 2);
}

TEST(HttpSession, FollowsRedirectsOnlyWithinTheSameSchemeHostAndPort)
{
    // The key header and the token body must never reach another host, whatever the redirect.
    LoopbackServer origin;
    // A second loopback address stands for a different host. Some systems cannot bind it, hence
    // the port check.
    LoopbackServer elsewhere(QHostAddress(QStringLiteral("127.0.0.2")));
    ASSERT_NE(elsewhere.port(), 0) << "127.0.0.2 must be usable";
    LoopbackServer otherPort;
    elsewhere.setReply({.body = R"({"result":"taken"})"});
    otherPort.setReply({.body = R"({"result":"taken"})"});
    origin.route(QStringLiteral("/final"), {.body = "arrived"});

    struct Case {
        const char* name;
        int status;
        QByteArray location;
        http::RedirectPolicy policy;
        bool followed;
    };
    const QByteArray elsewhereUrl = elsewhere.url(QStringLiteral("/collect")).toEncoded();
    const Case cases[] = {
        {"302 on the same origin, relative", 302, "/final", http::RedirectPolicy::SameOrigin, true},
        {"307 on the same origin, absolute", 307, origin.url(QStringLiteral("/final")).toEncoded(), http::RedirectPolicy::SameOrigin, true},
        {"307 to another loopback host", 307, elsewhereUrl, http::RedirectPolicy::SameOrigin, false},
        {"308 to another loopback host", 308, elsewhereUrl, http::RedirectPolicy::SameOrigin, false},
        {"301 to another loopback host", 301, elsewhereUrl, http::RedirectPolicy::SameOrigin, false},
        {"302 to another port", 302, otherPort.url(QStringLiteral("/collect")).toEncoded(), http::RedirectPolicy::SameOrigin, false},
        {"303 to https on the same host", 303, "https://127.0.0.1:" + QByteArray::number(origin.port()) + "/final",
         http::RedirectPolicy::SameOrigin, false},
        {"same origin, but the client refuses redirects", 307, "/final", http::RedirectPolicy::Refuse, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // /start is routed anew for each case, with that case's status and Location.
        origin.route(QStringLiteral("/start"), {.status = c.status, .headers = {{"Location", c.location}}});
        http::SessionConfiguration configuration;
        configuration.redirectPolicy = c.policy;
        // A fresh session per case applies that case's redirect policy.
        http::Session session(configuration);
        http::Request request;
        request.method = "POST";
        request.url = origin.url(QStringLiteral("/start"));
        request.headers = {{"Content-Type", "application/json"}, {"X-Goog-Api-Key", "secret-key"}};
        request.body = R"({"token":"push-token"})";
        // Earlier followed cases also hit /final, so only the change is compared.
        const int finalBefore = origin.requestCount(QStringLiteral("/final"));
        auto [outcome, completion] = recorder();
        session.send(request, completion);
        ASSERT_TRUE(waitUntil([&] { return outcome->done(); }));
        if (c.followed) {
            ASSERT_TRUE(outcome->result->has_value()) << describe(*outcome);
            EXPECT_EQ(outcome->response().data, "arrived");
            EXPECT_EQ(origin.requestCount(QStringLiteral("/final")), finalBefore + 1);
        } else {
            // A refused redirect ends in RedirectRefused, not in the 3xx response.
            EXPECT_TRUE(hasErrorCode(*outcome, http::ErrorCode::RedirectRefused)) << describe(*outcome);
            EXPECT_EQ(outcome->error().localizedDescription(), "The server redirected the request to another address.");
            EXPECT_EQ(origin.requestCount(QStringLiteral("/final")), finalBefore);
        }
    }
    // The spin gives any late connection to the other servers time to land before their counts are
    // checked.
    spin(100ms);
    EXPECT_TRUE(elsewhere.requests().isEmpty());
    EXPECT_EQ(elsewhere.connectionCount(), 0);
    EXPECT_EQ(otherPort.connectionCount(), 0);
}

TEST(HttpSession, ASecureConnectionIsRequiredWhereTheClientAsks)
{
    struct Case {
        const char* name;
        QUrl url;
        bool allowed;
    };
    LoopbackServer server;
    server.setReply({.body = "ok"});
    // Plain http to a non-loopback host must be refused. Loopback addresses and localhost are
    // allowed even under requiresSecureConnection.
    const Case cases[] = {
        {"plain http to another machine", QUrl(QStringLiteral("http://backend.invalid/v1")), false},
        {"plain http to a loopback address", server.url(QStringLiteral("/v1")), true},
        {"plain http to localhost", QUrl(QStringLiteral("http://localhost:%1/v1").arg(server.port())), true},
    };
    http::SessionConfiguration configuration;
    configuration.requiresSecureConnection = true;
    http::Session session(configuration);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto [outcome, completion] = recorder();
        session.get(c.url, {}, completion);
        ASSERT_TRUE(waitUntil([&] { return outcome->done(); }));
        if (c.allowed)
            EXPECT_TRUE(outcome->result->has_value()) << describe(*outcome);
        else
            EXPECT_TRUE(hasErrorCode(*outcome, http::ErrorCode::SecureConnectionRequired)) << describe(*outcome);
    }
}

TEST(HttpSession, RepliesBeyondTheSizeLimitEndWithTheirOwnError)
{
    constexpr qint64 limit = 100'000;
    struct Case {
        const char* name;
        LoopbackServer::Reply reply;
        bool accepted;
    };
    // The endless one first: the session must serve the others after cutting it off.
    const Case cases[] = {
        {"a body that never ends", {.endless = true}, false},
        {"announced, exactly the limit", {.body = QByteArray(limit, 'a')}, true},
        {"announced, one byte more", {.body = QByteArray(limit + 1, 'a')}, false},
        {"chunked, exactly the limit", {.body = QByteArray(limit, 'a'), .pieces = 7, .announceLength = false}, true},
        {"chunked, one byte more", {.body = QByteArray(limit + 1, 'a'), .pieces = 7, .announceLength = false}, false},
        {"an error status with a large body", {.status = 500, .body = QByteArray(limit * 3, 'a')}, false},
    };
    LoopbackServer server;
    http::Session session(sizeLimit(limit));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server.setReply(c.reply);
        auto [outcome, completion] = recorder();
        QElapsedTimer clock;
        clock.start();
        session.get(server.url(), {}, completion);
        ASSERT_TRUE(waitUntil([&] { return outcome->done(); }, 10s));
        // Under 5 s for every case, which shows that even the endless body is cut off as it
        // arrives.
        EXPECT_LT(clock.elapsed(), 5000);
        if (c.accepted) {
            ASSERT_TRUE(outcome->result->has_value()) << describe(*outcome);
            // Accepted cases deliver exactly the limit, 100000 bytes.
            EXPECT_EQ(outcome->response().data.size(), limit);
        } else {
            EXPECT_TRUE(hasErrorCode(*outcome, http::ErrorCode::ReplyTooLarge)) << describe(*outcome);
            EXPECT_EQ(outcome->error().localizedDescription(), "The server's reply is too large.");
        }
    }
}



// A server writing as fast as the network takes it, with the client's main thread held up
// meanwhile (as under a heavy load): the session takes no more than its limit and the
// socket buffers in between hold, whatever the method.
TEST(HttpSession, EveryMethodIsCutAtTheSizeLimitAsTheBytesArrive)
{
    // The limit is 4 MiB. The server offers 256 MiB and then holds, so without a cut the session
    // would take four times more than the in-flight allowance.
    constexpr qint64 limit = 4 * 1024 * 1024;
    // What loopback's socket buffers (up to 32 MB for a reader, here) and Qt's own may hold.
    constexpr qint64 inFlight = 64LL * 1024 * 1024;
    constexpr qint64 offered = 256LL * 1024 * 1024;
    for (const QByteArray method : {"GET", "POST", "PUT", "DELETE"}) {
        SCOPED_TRACE(method.constData());
        LoopbackServer server;
        server.setReply({.endless = true, .holdAfter = offered});
        http::Session session(sizeLimit(limit));
        http::Request request;
        request.method = method;
        request.url = server.url();
        if (method != "GET")
            request.body = R"({"data":{}})";
        auto [outcome, completion] = recorder();
        session.send(request, completion);
        // The test waits until the server has started writing, or the request has already failed,
        // before holding this thread.
        ASSERT_TRUE(waitUntil([&] { return server.bytesWritten() > 0 || outcome->done(); }));
        // While this call holds the thread the session reads nothing, so the bytes pile up in the
        // socket buffers.
        server.waitWhileWriting(offered);
        ASSERT_TRUE(waitUntil([&] { return outcome->done(); }, 60s));
        EXPECT_TRUE(hasErrorCode(*outcome, http::ErrorCode::ReplyTooLarge)) << describe(*outcome);
        // The bound is 4 MiB plus 64 MiB, 68 MiB in all. Far below the 256 MiB offered, it shows
        // that the session stopped taking bytes at the limit.
        EXPECT_LT(server.bytesWritten(), limit + inFlight);
    }
}

TEST(HttpSession, CompressedBodiesAreDecodedAndHeldToTheLimitAsTheyExpand)
{
    using testsupport::Compression;
    using testsupport::compressed;
    constexpr qint64 limit = 100'000;
    // The phrase is 33 bytes and is repeated 100000 / 33 = 3030 times, giving 99990 bytes. full
    // adds 10 dots to reach exactly 100000.
    const QByteArray text = QByteArray("Old photos of the harbour, 1905. ").repeated(limit / 33);
    const QByteArray full = text + QByteArray(limit - text.size(), '.');
    ASSERT_EQ(full.size(), limit);
    struct Case {
        const char* name;
        QByteArray encoding;
        QByteArray body;
        std::optional<QByteArray> expected; // nothing: refused with `error`
        http::ErrorCode error = http::ErrorCode::ReplyTooLarge;
    };
    const Case cases[] = {
        {"gzip, exactly the limit", "gzip", compressed(full, Compression::Gzip), full},
        {"gzip, one byte more", "gzip", compressed(full + 'x', Compression::Gzip), std::nullopt},
        {"gzip expanding to 1 GiB", "gzip", testsupport::gzipOfZeros(1LL << 30), std::nullopt},
        {"two gzip members", "gzip", compressed(text, Compression::Gzip) + compressed("end", Compression::Gzip), text + "end"},
        {"deflate as a zlib stream", "deflate", compressed(text, Compression::Zlib), text},
        {"deflate as raw data", "deflate", compressed(text, Compression::RawDeflate), text},
        {"identity", "identity", text, text},
        {"gzip that is not", "gzip", "plain text", std::nullopt, http::ErrorCode::Other},
        {"gzip broken off", "gzip", compressed(text, Compression::Gzip).chopped(20), std::nullopt, http::ErrorCode::Other},
        {"an encoding never asked for", "br", text, std::nullopt, http::ErrorCode::Other},
    };
    LoopbackServer server;
    http::Session session(sizeLimit(limit));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Five pieces make the decoder work across piece boundaries.
        server.setReply({.body = c.body, .pieces = 5, .headers = {{"Content-Encoding", c.encoding}}});
        for (const QByteArray method : {"GET", "POST"}) {
            SCOPED_TRACE(method.constData());
            http::Request request{.method = method, .url = server.url(), .body = method == "POST" ? "{}" : ""};
            auto [outcome, completion] = recorder();
            session.send(request, completion);
            ASSERT_TRUE(waitUntil([&] { return outcome->done(); }, 60s));
            if (c.expected) {
                ASSERT_TRUE(outcome->result->has_value()) << describe(*outcome);
                // EXPECT_TRUE keeps a failure from printing two 100 kB bodies.
                EXPECT_TRUE(outcome->response().data == *c.expected);
            } else {
                EXPECT_TRUE(hasErrorCode(*outcome, c.error)) << describe(*outcome);
            }
            // The session itself asks for exactly gzip and deflate.
            EXPECT_EQ(server.requests().last().header("accept-encoding"), "gzip, deflate");
        }
    }
}

TEST(HttpSession, ARequestNamingItsOwnEncodingsGetsTheBodyAsSent)
{
    const QByteArray body = testsupport::compressed("some text", testsupport::Compression::Gzip);
    LoopbackServer server;
    server.setReply({.body = body, .headers = {{"Content-Encoding", "gzip"}}});
    http::Session session;
    // The request names its own Accept-Encoding. That header is sent as given, and the gzip body
    // comes back undecoded.
    http::Request request{.url = server.url(), .headers = {{"Accept-Encoding", "gzip"}}};
    auto [outcome, completion] = recorder();
    session.send(request, completion);
    ASSERT_TRUE(waitUntil([&] { return outcome->done(); }));
    ASSERT_TRUE(outcome->result->has_value()) << describe(*outcome);
    EXPECT_EQ(outcome->response().data, body);
    EXPECT_EQ(server.requests().first().header("accept-encoding"), "gzip");
}
