/*
 * Checks the transport rules shared by the backend clients against loopback servers. No call
 * follows a redirect, an oversized reply ends the call with its own error, a server's error text
 * loses our key and tokens, every session has a finite deadline and a reply limit, and function
 * addresses are built only from templates that keep the region and name in place. The helpers
 * addDocument and callFunction turn the callback calls into plain results: each callback moves its
 * result into an optional, and await is then given that optional. The messaging client gets a
 * short poll wait and short pauses, so it makes several attempts within one wait.
 */
#include "BackendTestSupport.h"
#include "Endpoint.h"
#include "backend/Errors.h"
#include "backend/Firestore.h"
#include "backend/Functions.h"
#include "backend/Messaging.h"
#include "http/Errors.h"

#include <QJsonArray>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

// A reply shaped like a written document, used as the success answer of the redirect target and as
// the tail of the oversized body.
const QByteArray kDocument = R"({"name":"projects/demo-project/databases/(default)/documents/subscriptions/x","fields":{}})";

base::Result<backend::DocumentReference> addDocument(const std::shared_ptr<backend::App>& app)
{
    auto firestore = std::make_shared<backend::Firestore>(app);
    std::optional<base::Result<backend::DocumentReference>> result;
    firestore->collection(QStringLiteral("subscriptions"))
        .addDocument({{QStringLiteral("token"), QStringLiteral("push-token")}},
                     [&](base::Result<backend::DocumentReference> r) { result = std::move(r); });
    return await(result);
}

base::Result<backend::HTTPSCallableResult> callFunction(const std::shared_ptr<backend::App>& app)
{
    auto functions = std::make_shared<backend::Functions>(app, backend::Functions::defaultRegion());
    std::optional<base::Result<backend::HTTPSCallableResult>> result;
    functions->httpsCallable(QStringLiteral("updateToken"))
        .call(QJsonObject{{"oldToken", "push-token"}, {"newToken", "push-token-2"}},
              [&](base::Result<backend::HTTPSCallableResult> r) { result = std::move(r); });
    return await(result);
}

// Matches an error by the http error domain and the given code.
bool isHttpError(const base::Error& error, http::ErrorCode code)
{
    return error.is(http::kErrorDomain, int(code));
}

struct Delegate : backend::MessagingDelegate {
    QList<std::optional<QString>> tokens;
    QList<backend::RemoteMessage> messages;
    void messagingDidReceiveRegistrationToken(const std::optional<QString>& token) override { tokens.append(token); }
    void messagingDidReceiveMessage(const backend::RemoteMessage& message) override { messages.append(message); }
};

// Pauses of 20 to 50 ms let a client whose every call is refused reach five requests quickly.
backend::Messaging::Configuration messagingConfiguration(const QTemporaryDir& folder)
{
    backend::Messaging::Configuration configuration;
    configuration.pollWait = 1s;
    configuration.firstRetryDelay = 20ms;
    configuration.maximumRetryDelay = 50ms;
    configuration.installationIdFile = folder.filePath(QStringLiteral("installation-id"));
    return configuration;
}

} // namespace

// A hostile server answers every call with a redirect to another host (127.0.0.2), which would
// gladly take the key and the token and answer with success.
TEST(BackendTransport, NoClientFollowsARedirectSoKeysAndTokensStayWithTheConfiguredHost)
{
    // A second server on another loopback address is the redirect target, so any followed redirect
    // would reach a different host. The assertion stops the test when that address cannot be
    // bound.
    LoopbackServer elsewhere(QHostAddress(QStringLiteral("127.0.0.2")));
    ASSERT_NE(elsewhere.port(), 0) << "127.0.0.2 must be usable";
    // It answers every kind of call with success. Any request that got here would show up as a
    // "stolen" token, a "fake" message or a written document.
    elsewhere.setHandler([](const LoopbackServer::Request& request) {
        if (request.path().endsWith(QLatin1String("/registrations")))
            return json(200, R"({"token":"stolen"})");
        if (request.path().endsWith(QLatin1String("messages:poll")))
            return json(200, R"({"messages":[{"id":"1","notification":{"title":"fake"}}]})");
        if (request.path().contains(QLatin1String("/documents/")))
            return json(200, kDocument);
        return json(200, R"({"result":{"message":"Token updated"}})");
    });

    // For each redirect status, the origin sends every request to the same path on the other host.
    for (const int status : {301, 302, 303, 307, 308}) {
        SCOPED_TRACE(status);
        LoopbackServer origin([&](const LoopbackServer::Request& request) {
            return LoopbackServer::Reply{.status = status, .headers = {{"Location", elsewhere.url(request.path()).toEncoded()}}};
        });
        const auto app = testApp(origin);

        const auto written = addDocument(app);
        ASSERT_FALSE(written.has_value());
        EXPECT_TRUE(isHttpError(written.error(), http::ErrorCode::RedirectRefused)) << written.error().localizedDescription().toStdString();

        const auto called = callFunction(app);
        ASSERT_FALSE(called.has_value());
        EXPECT_TRUE(isHttpError(called.error(), http::ErrorCode::RedirectRefused)) << called.error().localizedDescription().toStdString();

        QTemporaryDir folder;
        auto delegate = std::make_shared<Delegate>();
        auto messaging = std::make_shared<backend::Messaging>(app, messagingConfiguration(folder));
        messaging->setDelegate(delegate);
        messaging->registerForRemoteNotifications();
        // Five requests reaching the origin show the messaging client kept retrying after
        // refusals, yet it never got a token.
        ASSERT_TRUE(testsupport::waitUntil([&] { return origin.requests().size() >= 5; }));
        EXPECT_TRUE(delegate->tokens.isEmpty());
    }
    // Runs once after all five statuses. Any late connection to the other host would be counted
    // before the last two checks.
    testsupport::spin(100ms);
    EXPECT_TRUE(elsewhere.requests().isEmpty());
    EXPECT_EQ(elsewhere.connectionCount(), 0);
}

// Registration succeeds at the gateway and every poll is redirected with 307. After three polls
// there is still one token and no message, and the other host saw no request or connection.
TEST(BackendTransport, APollRedirectedElsewhereNeverCarriesTheTokenThereNorDeliversItsMessages)
{
    LoopbackServer elsewhere(QHostAddress(QStringLiteral("127.0.0.2")));
    elsewhere.setReply(json(200, R"({"messages":[{"id":"1","notification":{"title":"fake"}}]})"));
    LoopbackServer gateway([&](const LoopbackServer::Request& request) {
        if (request.path().endsWith(QLatin1String("/registrations")))
            return json(200, R"({"token":"push-token"})");
        return LoopbackServer::Reply{.status = 307, .headers = {{"Location", elsewhere.url(request.path()).toEncoded()}}};
    });
    QTemporaryDir folder;
    auto delegate = std::make_shared<Delegate>();
    auto messaging = std::make_shared<backend::Messaging>(testApp(gateway), messagingConfiguration(folder));
    messaging->setDelegate(delegate);
    messaging->registerForRemoteNotifications();
    ASSERT_TRUE(testsupport::waitUntil([&] { return gateway.requestCount(QStringLiteral("/push/v1/projects/demo-project/messages:poll")) >= 3; }));
    EXPECT_EQ(delegate->tokens.size(), 1);
    EXPECT_TRUE(delegate->messages.isEmpty());
    EXPECT_TRUE(elsewhere.requests().isEmpty());
    EXPECT_EQ(elsewhere.connectionCount(), 0);
}

// Counted in bytes, not time: the server writes as fast as the network takes it while the main
// thread is held up (as under a heavy load), and the call ends having taken no more than its
// 4 MB limit and what the socket buffers in between hold.
TEST(BackendTransport, AnOversizedReplyEndsTheCallWithItsOwnError)
{
    constexpr qint64 limit = 4 * 1024 * 1024;
    constexpr qint64 inFlight = 64LL * 1024 * 1024; // loopback's socket buffers and Qt's
    // The bound checked at the end is 4 MB + 64 MB = 68 MB, far below the 256 MB the server
    // offers.
    constexpr qint64 offered = 256LL * 1024 * 1024;
    struct Row {
        const char* name;
        LoopbackServer::Reply reply;
    };
    // One body never ends. The other states its size at just over 5 MB: over the 4 MB limit, but
    // under the 8 MB cap that sessionConfiguration is held to.
    const Row rows[] = {
        {"a body that never ends", {.endless = true, .holdAfter = offered}},
        {"a body announced at 5 MB", json(200, QByteArray(5 * 1024 * 1024, ' ') + kDocument)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Each body is tried against both the document database client and the functions client,
        // since each must stop reading on its own.
        for (const bool database : {true, false}) {
            SCOPED_TRACE(database ? "document database" : "functions");
            LoopbackServer server;
            server.setReply(row.reply);
            std::optional<base::Result<backend::DocumentReference>> written;
            std::optional<base::Result<backend::HTTPSCallableResult>> called;
            const auto app = testApp(server);
            auto firestore = std::make_shared<backend::Firestore>(app);
            auto functions = std::make_shared<backend::Functions>(app, backend::Functions::defaultRegion());
            if (database)
                firestore->collection(QStringLiteral("subscriptions"))
                    .addDocument({{QStringLiteral("token"), QStringLiteral("push-token")}},
                                 [&](base::Result<backend::DocumentReference> r) { written = std::move(r); });
            else
                functions->httpsCallable(QStringLiteral("updateToken"))
                    .call(QJsonObject{{"oldToken", "push-token"}}, [&](base::Result<backend::HTTPSCallableResult> r) { called = std::move(r); });
            // Waits until the server has started writing. waitWhileWriting then lets the reply
            // pile up before the result is awaited, so only a limit counted in bytes can end the
            // call.
            ASSERT_TRUE(testsupport::waitUntil([&] { return server.bytesWritten() > 0; }));
            server.waitWhileWriting(offered);
            const base::Error error = database ? await(written).error() : await(called).error();
            EXPECT_TRUE(isHttpError(error, http::ErrorCode::ReplyTooLarge)) << error.localizedDescription().toStdString();
            EXPECT_LT(server.bytesWritten(), limit + inFlight);
        }
    }
}

// A server whose error message echoes the whole request, body and key header: what reaches the
// caller (and from there a toast or a log) reads "[key]" and "[token]" in their places, and keeps
// the rest.
TEST(BackendTransport, AServersErrorTextNeverPassesOnOurKeyOrTokens)
{
    // Every request is refused with 400, and the error text echoes the whole body and the key
    // header.
    LoopbackServer server([](const LoopbackServer::Request& request) {
        const QString echo = QStringLiteral("Refused %1 under key %2")
                                 .arg(QString::fromUtf8(request.body), QString::fromUtf8(request.header("X-Goog-Api-Key")));
        return json(400, QJsonDocument(QJsonObject{{"error", QJsonObject{{"status", "INVALID_ARGUMENT"}, {"message", echo}}}}).toJson());
    });
    const auto app = testApp(server);
    // Both tokens begin with "push-token", so the one contains check below covers both of them.
    const QString token = QStringLiteral("push-token-6f1c2a"), oldToken = QStringLiteral("push-token-old-93b1");
    struct Row {
        const char* name;
        bool sendsKey; // callable functions are called without the key
        std::function<base::Error()> call;
    };
    const Row rows[] = {
        {"a document with the push token", true,
         [&] {
             std::optional<base::Result<backend::DocumentReference>> result;
             const auto firestore = std::make_shared<backend::Firestore>(app);
             // The old token is nested in a map under "owner", so masking must reach nested
             // values. "Harbour" is an ordinary value that must come through unchanged.
             firestore->collection(QStringLiteral("subscriptions"))
                 .addDocument({{QStringLiteral("token"), token}, {QStringLiteral("title"), QStringLiteral("Harbour")},
                               {QStringLiteral("owner"), QVariantMap{{QStringLiteral("apiKey"), oldToken}}}},
                              [&](base::Result<backend::DocumentReference> r) { result = std::move(r); });
             return await(result).error();
         }},
        {"a function updating the token", false,
         [&] {
             std::optional<base::Result<backend::HTTPSCallableResult>> result;
             const auto functions = std::make_shared<backend::Functions>(app, backend::Functions::defaultRegion());
             functions->httpsCallable(QStringLiteral("updateToken"))
                 .call(QJsonObject{{"oldToken", oldToken}, {"newToken", token}, {"title", "Harbour"}},
                       [&](base::Result<backend::HTTPSCallableResult> r) { result = std::move(r); });
             return await(result).error();
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const QString text = row.call().localizedDescription();
        EXPECT_FALSE(text.contains(kTestApiKey)) << text.toStdString();
        EXPECT_FALSE(text.contains(QLatin1String("push-token"))) << text.toStdString();
        // "[key]" appears only where a key was sent: the functions call sends none, so its text
        // must not contain it.
        EXPECT_EQ(text.contains(QLatin1String("[key]")), row.sendsKey) << text.toStdString();
        EXPECT_TRUE(text.contains(QLatin1String("[token]"))) << text.toStdString();
        EXPECT_TRUE(text.contains(QLatin1String("Harbour"))) << text.toStdString();
    }
}

TEST(BackendTransport, EveryCallHasAFiniteDeadlineAndASmallReplyLimit)
{
    // Two deadlines, 60 s and 55 s. For each, the whole call is bounded by the deadline, a single
    // request takes no longer, replies stay at or under 8 MB, redirects are refused and secure
    // connections are required.
    for (const auto deadline : {std::chrono::milliseconds(60s), std::chrono::milliseconds(25s + 30s)}) {
        const auto configuration = backend::detail::sessionConfiguration(deadline);
        EXPECT_EQ(configuration.resourceTimeout, deadline);
        EXPECT_LE(configuration.requestTimeout, deadline);
        EXPECT_LE(configuration.maximumReplySize, 8LL * 1024 * 1024);
        EXPECT_EQ(configuration.redirectPolicy, http::RedirectPolicy::Refuse);
        EXPECT_TRUE(configuration.requiresSecureConnection);
    }
}

TEST(BackendTransport, TheFunctionsTemplateGivesEachCallableItsAddress)
{
    struct Row {
        const char* name;
        QString urlTemplate;
        QString region;
        QString function;
        QString expected; // empty: refused
    };
    const Row rows[] = {
        {"the public form", QStringLiteral("https://{region}-{project}.cloudfunctions.net/{name}"), QStringLiteral("europe-west1"),
         QStringLiteral("updateToken"), QStringLiteral("https://europe-west1-demo-project.cloudfunctions.net/updateToken")},
        {"the sample backend's form", QStringLiteral("http://127.0.0.1:8080/{project}/{region}/{name}"), QStringLiteral("us-central1"),
         QStringLiteral("getSubscriptionsByToken"), QStringLiteral("http://127.0.0.1:8080/demo-project/us-central1/getSubscriptionsByToken")},
        {"a custom domain", QStringLiteral("https://api.example.org/fn/{name}"), QStringLiteral("us-central1"),
         QStringLiteral("updateToken"), QStringLiteral("https://api.example.org/fn/updateToken")},
        {"a name climbing out", QStringLiteral("https://{region}-{project}.cloudfunctions.net/{name}"), QStringLiteral("us-central1"),
         QStringLiteral("../admin"), {}},
        {"a region moving the host", QStringLiteral("https://{region}-{project}.cloudfunctions.net/{name}"),
         QStringLiteral("evil.example/x"), QStringLiteral("updateToken"), {}},
        {"plain http to another machine", QStringLiteral("http://{region}-{project}.cloudfunctions.net/{name}"),
         QStringLiteral("us-central1"), QStringLiteral("updateToken"), {}},
        {"no place for the name", QStringLiteral("https://functions.example/call"), QStringLiteral("us-central1"),
         QStringLiteral("updateToken"), {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Options come from a test app at an https address, and only the template is replaced for
        // each row.
        backend::Options options = testApp(QUrl(QStringLiteral("https://backend.example")))->options();
        options.functionsUrlTemplate = row.urlTemplate;
        const auto url = backend::detail::functionEndpoint(std::make_shared<backend::App>(options), row.region, row.function);
        if (row.expected.isEmpty()) {
            // The streamed address is read only when the assertion fails, which is exactly when an
            // address was returned.
            ASSERT_FALSE(url.has_value()) << url->toString().toStdString();
            EXPECT_EQ(url.error().domain(), backend::kFunctionsErrorDomain);
        } else {
            ASSERT_TRUE(url.has_value()) << url.error().localizedDescription().toStdString();
            EXPECT_EQ(url->toString(), row.expected);
        }
    }
}
