/*
 * Drives the push client against a loopback gateway in real time with short pauses, and checks
 * what its delegate, its log and the gateway see. Each test builds a client from the fixture's
 * configuration, sets a recording delegate, calls registerForRemoteNotifications and then waits
 * with waitUntil until a delegate list reaches a given size. The gateway is scripted through a few
 * switches that the test sets before or during the run. Those switches are atomics and the pending
 * list sits behind a mutex, so the test can change them while the gateway's answer reads them.
 * Requests the server recorded are read back to check paths, headers and bodies.
 */
#include "BackendTestSupport.h"
#include "backend/Messaging.h"

#include "MessageCapture.h"

#include <QJsonArray>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>

using backend::Messaging;
using backend::RemoteMessage;

namespace {

// Keeps every token, message and failure in the order they arrive, so tests can check counts and
// the first or last entry of each.
struct RecordingDelegate : backend::MessagingDelegate {
    QList<std::optional<QString>> tokens;
    QList<RemoteMessage> messages;
    QList<base::Error> failures;
    void messagingDidReceiveRegistrationToken(const std::optional<QString>& token) override { tokens.append(token); }
    void messagingDidReceiveMessage(const RemoteMessage& message) override { messages.append(message); }
    void messagingDidFailToRegister(const base::Error& error) override { failures.append(error); }
};

// A gateway whose behaviour each test scripts through a few switches.
struct Gateway {
    std::atomic<int> failRegistrations{0}; // answer this many registrations with 503
    std::atomic<bool> refuseQuotingTheKey{false}; // answer registrations with 403, quoting the key
    // Counts only registrations that succeed, and numbers their tokens, so each successful
    // registration yields a token different from the one before.
    std::atomic<int> registrations{0};
    // Cleared by the exchange in answer, so one setting forgets the token for exactly one poll.
    std::atomic<bool> forgetToken{false}; // answer the next poll with 404
    std::mutex mutex;
    // The test appends to this under the mutex, and the next poll takes every entry and empties
    // the list.
    QList<QJsonObject> pending;           // messages for the next poll

    // A path ending in "/registrations" is a registration, and any other path is answered as a
    // poll.
    LoopbackServer::Reply answer(const LoopbackServer::Request& request)
    {
        if (request.path().endsWith(QLatin1String("/registrations"))) {
            // fetch_sub returns the old value and keeps counting below zero, so setting 3 fails
            // the attempts that see 3, 2 and 1, and the attempt that sees 0 succeeds as the
            // fourth.
            if (failRegistrations.fetch_sub(1) > 0)
                return json(503, R"({"error":{"status":"UNAVAILABLE","message":"down"}})");
            if (refuseQuotingTheKey) {
                // Puts the key header the client sent into the error text, so tests can check that
                // the client masks it before telling anyone.
                const QString message = QStringLiteral("API key %1 is not valid").arg(QString::fromUtf8(request.header("X-Goog-Api-Key")));
                return json(403, QJsonDocument(QJsonObject{{"error", QJsonObject{{"status", "PERMISSION_DENIED"}, {"message", message}}}}).toJson());
            }
            // The token joins the first 8 characters of the installation id and the success count:
            // for example, installation "abcdef1234" on its second success gets "tok-abcdef12-2".
            const int n = ++registrations;
            const QString installation = jsonOf(request.body).value(QLatin1String("installationId")).toString();
            return json(200, QJsonDocument(QJsonObject{{"token", QStringLiteral("tok-%1-%2").arg(installation.left(8)).arg(n)}}).toJson());
        }
        if (forgetToken.exchange(false))
            return json(404, R"({"error":{"status":"NOT_FOUND","message":"unknown token"}})");
        QJsonArray messages;
        {
            // The lock is held only while the list is drained, so a message the test appends lands
            // either in this reply or in the next one, and is never lost between them.
            std::lock_guard lock(mutex);
            for (const auto& message : pending)
                messages.append(message);
            pending.clear();
        }
        LoopbackServer::Reply reply = json(200, QJsonDocument(QJsonObject{{"messages", messages}}).toJson());
        // An empty reply is held back 100 ms, standing in for a long poll, so an idle client is
        // not answered at once.
        if (messages.isEmpty())
            reply.delay = std::chrono::milliseconds(100); // a short long-poll
        return reply;
    }
};

// Each test gets a fresh folder, gateway and server. The server's handler calls gateway through
// this, and gateway is declared before server, so it is built first and destroyed after the
// server.
class MessagingTest : public ::testing::Test {
protected:
    Messaging::Configuration configuration()
    {
        Messaging::Configuration c;
        // The pauses stay short, so three failed registrations wait at most 20 + 40 + 80 ms in all
        // before the fourth attempt.
        c.pollWait = std::chrono::seconds(1);
        c.firstRetryDelay = std::chrono::milliseconds(20);
        c.maximumRetryDelay = std::chrono::milliseconds(100);
        // The installation id file lives in the test's own temporary folder, so no id carries over
        // from one test to another.
        c.installationIdFile = folder.filePath(QStringLiteral("installation-id"));
        return c;
    }

    QTemporaryDir folder;
    Gateway gateway;
    LoopbackServer server{[this](const LoopbackServer::Request& request) { return gateway.answer(request); }};
    std::shared_ptr<RecordingDelegate> delegate = std::make_shared<RecordingDelegate>();
};

TEST_F(MessagingTest, RegistersThenDeliversTheTokenAndTheMessagesOfTheGateway)
{
    auto messaging = std::make_shared<Messaging>(testApp(server), configuration());
    messaging->setDelegate(delegate);
    messaging->registerForRemoteNotifications();
    // Waiting on the delegate, not on the server, also proves the token reached it. fcmToken must
    // then hold the same value.
    ASSERT_TRUE(testsupport::waitUntil([&] { return delegate->tokens.size() == 1; }));
    const QString token = delegate->tokens.first().value();
    EXPECT_EQ(messaging->fcmToken(), token);

    // The first recorded request is the registration, because the client polls only after it holds
    // a token.
    const auto registration = server.requests().first();
    EXPECT_EQ(registration.path(), QStringLiteral("/push/v1/projects/demo-project/registrations"));
    EXPECT_EQ(registration.header("X-Goog-Api-Key"), kTestApiKey.toUtf8());
    const QJsonObject body = jsonOf(registration.body);
    EXPECT_EQ(body.value(QLatin1String("appId")).toString(), QStringLiteral("1:42:desktop:abc"));
    EXPECT_EQ(body.value(QLatin1String("senderId")).toString(), QStringLiteral("42"));

    {
        // Taken under the gateway's mutex because a poll may be draining the list at the same
        // moment.
        std::lock_guard lock(gateway.mutex);
        gateway.pending.append(QJsonObject{{"id", "7"},
                                           {"notification", QJsonObject{{"title", "New photos"}, {"body", "2 new"}}},
                                           {"data", QJsonObject{{"notificationType", "new_photos_subscription"}, {"newPhotos", "[]"}}}});
    }
    ASSERT_TRUE(testsupport::waitUntil([&] { return delegate->messages.size() == 1; }));
    const RemoteMessage message = delegate->messages.first();
    EXPECT_EQ(message.messageID, QStringLiteral("7"));
    EXPECT_EQ(message.title, QStringLiteral("New photos"));
    EXPECT_EQ(message.body, QStringLiteral("2 new"));
    EXPECT_EQ(message.data.value(QStringLiteral("notificationType")).toString(), QStringLiteral("new_photos_subscription"));

    // Later polls carry the token in the body, never in the address, and ask for what follows message 7.
    ASSERT_TRUE(testsupport::waitUntil([&] {
        const auto requests = server.requests();
        return jsonOf(requests.last().body).value(QLatin1String("after")).toString() == QLatin1String("7");
    }));
    for (const auto& request : server.requests()) {
        EXPECT_FALSE(request.path().contains(token));
        EXPECT_FALSE(request.query().contains(token));
    }
    // Delivering a message does not start a new registration, so the delegate still holds a single
    // token.
    EXPECT_EQ(delegate->tokens.size(), 1);
}

// Two clients share one installation id file. The delegate of the first is set only after its
// token exists, so the token has to be handed over late.
TEST_F(MessagingTest, KeepsItsInstallationAcrossRunsAndALateDelegateStillGetsTheToken)
{
    QString firstInstallation;
    {
        auto messaging = std::make_shared<Messaging>(testApp(server), configuration());
        messaging->registerForRemoteNotifications();
        ASSERT_TRUE(testsupport::waitUntil([&] { return messaging->fcmToken().has_value(); }));
        // Read from the first request, which is the first client's registration.
        firstInstallation = jsonOf(server.requests().first().body).value(QLatin1String("installationId")).toString();
        messaging->setDelegate(delegate);
        ASSERT_TRUE(testsupport::waitUntil([&] { return delegate->tokens.size() == 1; }));
        EXPECT_EQ(delegate->tokens.first(), messaging->fcmToken());
    }
    // The first client is gone once its scope ends. The 50 ms spin gives its last requests time to
    // finish, so the registration counted next belongs to the second client.
    testsupport::spin(std::chrono::milliseconds(50));
    const int before = gateway.registrations;
    auto again = std::make_shared<Messaging>(testApp(server), configuration());
    again->registerForRemoteNotifications();
    ASSERT_TRUE(testsupport::waitUntil([&] { return gateway.registrations == before + 1; }));
    QString secondInstallation;
    // Keeps the installation id of the last registration in the list, which is the second
    // client's.
    for (const auto& request : server.requests()) {
        if (request.path().endsWith(QLatin1String("/registrations")))
            secondInstallation = jsonOf(request.body).value(QLatin1String("installationId")).toString();
    }
    EXPECT_FALSE(firstInstallation.isEmpty());
    // An equal id shows the second client read the id from the file instead of making a new one.
    EXPECT_EQ(secondInstallation, firstInstallation);
}

TEST_F(MessagingTest, RetriesAGatewayThatIsDownAndRegistersAgainWhenTheTokenIsForgotten)
{
    // Three 503 answers and then a success make four registration requests, as checked below.
    gateway.failRegistrations = 3;
    auto messaging = std::make_shared<Messaging>(testApp(server), configuration());
    messaging->setDelegate(delegate);
    messaging->registerForRemoteNotifications();
    ASSERT_TRUE(testsupport::waitUntil([&] { return delegate->tokens.size() == 1; }));
    EXPECT_EQ(server.requestCount(QStringLiteral("/push/v1/projects/demo-project/registrations")), 4);

    // The next poll gets a 404. The client registers again and gets the token numbered 2, which
    // differs from the first token numbered 1.
    gateway.forgetToken = true;
    ASSERT_TRUE(testsupport::waitUntil([&] { return delegate->tokens.size() == 2; }));
    EXPECT_NE(delegate->tokens.at(1), delegate->tokens.at(0));
    EXPECT_EQ(messaging->fcmToken(), delegate->tokens.at(1));
}

// The installation id identifies this user's installation to the gateway: it is the owner's
// alone, in a folder only the owner may open.
TEST_F(MessagingTest, TheInstallationIdIsTheOwnersAlone)
{
    testsupport::UsualUmask usual;
    Messaging::Configuration c = configuration();
    // The id file goes two folders deep under the fresh temporary folder, so the client must
    // create "data" and "data/push" itself, and both are checked for owner-only modes.
    c.installationIdFile = folder.filePath(QStringLiteral("data/push/installation-id"));
    auto messaging = std::make_shared<Messaging>(testApp(server), c);
    messaging->registerForRemoteNotifications();
    ASSERT_TRUE(testsupport::waitUntil([&] { return messaging->fcmToken().has_value(); }));
    EXPECT_EQ(testsupport::permissionsOf(c.installationIdFile), 0600);
    EXPECT_EQ(testsupport::permissionsOf(folder.filePath(QStringLiteral("data/push"))), 0700);
    EXPECT_EQ(testsupport::permissionsOf(folder.filePath(QStringLiteral("data"))), 0700);
}

// Three 503s then a success: the delegate hears each failure, but the log keeps one line for the
// first failure and one for the success. Neither line may contain the token or the key.
TEST_F(MessagingTest, AFailingRegistrationIsToldAfterEachAttemptAndLoggedOnceAsIsItsLateSuccess)
{
    gateway.failRegistrations = 3;
    testsupport::MessageCapture log;
    auto messaging = std::make_shared<Messaging>(testApp(server), configuration());
    messaging->setDelegate(delegate);
    messaging->registerForRemoteNotifications();
    ASSERT_TRUE(testsupport::waitUntil([&] { return delegate->tokens.size() == 1; }));
    // Exactly three: one per failed attempt, and the successful fourth attempt adds none.
    ASSERT_EQ(delegate->failures.size(), 3);
    EXPECT_EQ(delegate->failures[0].localizedDescription(),
              QStringLiteral("Could not register with the push gateway: down (HTTP status 503)."));
    EXPECT_EQ(log.count(QStringLiteral("push: could not register with the push gateway ") + server.baseAddress() +
                        QStringLiteral("/push: down (HTTP status 503). Retrying with growing pauses; further failures are not logged.")),
              1)
        << log.lines().join('\n').toStdString();
    EXPECT_EQ(log.count(QStringLiteral("push: registered with the push gateway")), 1);
    EXPECT_EQ(log.lines().size(), 2) << log.lines().join('\n').toStdString();
    for (const QString& line : log.lines()) {
        EXPECT_FALSE(line.contains(*delegate->tokens.first()));
        EXPECT_FALSE(line.contains(kTestApiKey));
    }
}

// A gateway that refuses the key may quote it: the reason told to the delegate and the log
// carries "[key]" in its place.
TEST_F(MessagingTest, AGatewaysRefusalReachesTheLogAndTheDelegateWithoutOurKey)
{
    // Every registration is refused with 403. Waiting for two failures shows the refusal is
    // retried, yet it is logged only once.
    gateway.refuseQuotingTheKey = true;
    testsupport::MessageCapture log;
    auto messaging = std::make_shared<Messaging>(testApp(server), configuration());
    messaging->setDelegate(delegate);
    messaging->registerForRemoteNotifications();
    ASSERT_TRUE(testsupport::waitUntil([&] { return delegate->failures.size() >= 2; }));
    // Each failure's text has "[key]" where the gateway quoted the key.
    for (const base::Error& failure : delegate->failures)
        EXPECT_EQ(failure.localizedDescription(),
                  QStringLiteral("Could not register with the push gateway: API key [key] is not valid (HTTP status 403)."))
            << failure.localizedDescription().toStdString();
    EXPECT_EQ(log.count(QStringLiteral("push: could not register with the push gateway ") + server.baseAddress() +
                        QStringLiteral("/push: API key [key] is not valid (HTTP status 403). Retrying")),
              1)
        << log.lines().join('\n').toStdString();
    for (const QString& line : log.lines())
        EXPECT_FALSE(line.contains(kTestApiKey)) << line.toStdString();
}

// Nothing listens at the closed loopback address, so every attempt fails to connect. With pauses
// of 10 to 20 ms, three failures arrive quickly, yet the log holds just the first of them.
TEST(Messaging, AnUnreachableGatewayIsNamedWithItsReasonOnceThoughRetried)
{
    QTemporaryDir folder;
    Messaging::Configuration configuration;
    configuration.installationIdFile = folder.filePath(QStringLiteral("id"));
    configuration.firstRetryDelay = std::chrono::milliseconds(10);
    configuration.maximumRetryDelay = std::chrono::milliseconds(20);
    auto delegate = std::make_shared<RecordingDelegate>();
    const QUrl address = QUrl(testsupport::closedLoopbackAddress());
    testsupport::MessageCapture log;
    auto messaging = std::make_shared<Messaging>(testApp(address), configuration);
    messaging->setDelegate(delegate);
    messaging->registerForRemoteNotifications();
    ASSERT_TRUE(testsupport::waitUntil([&] { return delegate->failures.size() >= 3; }));
    EXPECT_EQ(delegate->failures.last().localizedDescription(),
              QStringLiteral("Could not register with the push gateway: Could not connect to the server."));
    EXPECT_EQ(log.count(QStringLiteral("push: could not register with the push gateway ") + address.toString() +
                        QStringLiteral("/push: Could not connect to the server. Retrying")),
              1)
        << log.lines().join('\n').toStdString();
    EXPECT_EQ(log.lines().size(), 1) << log.lines().join('\n').toStdString();
}

// With no app, or an app at plain http, the client gives up before sending anything. The 100 ms
// spin gives any retry time to show itself.
TEST(Messaging, WithoutAnAppOrASecureAddressNothingIsSent)
{
    QTemporaryDir folder;
    Messaging::Configuration configuration;
    configuration.installationIdFile = folder.filePath(QStringLiteral("id"));
    auto delegate = std::make_shared<RecordingDelegate>();
    testsupport::MessageCapture log;
    // Both clients share one delegate, so its failures collect in order: the missing app first,
    // then the insecure address.
    for (auto app : {std::shared_ptr<backend::App>(), testApp(QUrl(QStringLiteral("http://push.example")))}) {
        auto messaging = std::make_shared<Messaging>(app, configuration);
        messaging->setDelegate(delegate);
        messaging->registerForRemoteNotifications();
        testsupport::spin(std::chrono::milliseconds(100));
        EXPECT_FALSE(messaging->fcmToken().has_value());
    }
    EXPECT_TRUE(delegate->tokens.isEmpty());
    // Each says why, once, and is not retried.
    ASSERT_EQ(delegate->failures.size(), 2);
    EXPECT_EQ(delegate->failures[0].localizedDescription(),
              QStringLiteral("Could not register with the push gateway: The backend app is not configured."));
    EXPECT_EQ(delegate->failures[1].localizedDescription(),
              QStringLiteral("Could not register with the push gateway: The backend address is not a secure address."));
    EXPECT_EQ(log.count(QStringLiteral("push: could not register with the push gateway (none configured): The backend "
                                       "app is not configured. Not retried.")),
              1)
        << log.lines().join('\n').toStdString();
    EXPECT_EQ(log.count(QStringLiteral("push: could not register with the push gateway http://push.example/push: The "
                                       "backend address is not a secure address. Not retried.")),
              1)
        << log.lines().join('\n').toStdString();
}

} // namespace
