/*
 * Unit tests of FirebasePushNotificationsService over the in-memory fakes from PushFakes.h: a
 * recording processor, scripted functions whose completions each test calls by hand, and a memory
 * keychain. The fixture builds a fresh service over these three fakes for each test. Tests drive
 * the service by feeding it registration tokens, registration failures, notifications and
 * responses, then inspect the fakes. The rules covered are these: a first token is stored without
 * a report; a changed token is used at once but stored only after the report succeeds; failures
 * are logged with tokens masked; and the reason for a missing token follows the latest event.
 */
#include "PushFakes.h"
#include "TestSupport.h"
#include "core/Push/FirebasePushNotificationsService.h"
#include "notifications/NotificationCenter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using core::FirebasePushNotificationsService;

namespace {

// Collects log messages only while recordMessage is installed as the Qt message handler; it is
// cleared before each use.
QStringList debugLines;
void recordMessage(QtMsgType, const QMessageLogContext&, const QString& text)
{
    debugLines.append(text);
}

class PushNotificationsServiceTest : public ::testing::Test {
protected:
    std::shared_ptr<RecordingProcessor> processor = std::make_shared<RecordingProcessor>();
    std::shared_ptr<ScriptedFunctions> functions = std::make_shared<ScriptedFunctions>();
    std::shared_ptr<MemoryKeychain> keychain = std::make_shared<MemoryKeychain>();
    std::shared_ptr<FirebasePushNotificationsService> service =
        std::make_shared<FirebasePushNotificationsService>(processor, functions, keychain);
};

TEST_F(PushNotificationsServiceTest, TheFirstTokenIsStoredWithoutACallAndTheSameTokenAgainDoesNothing)
{
    EXPECT_FALSE(service->token().has_value());
    service->messagingDidReceiveRegistrationToken(QStringLiteral("first"));
    EXPECT_EQ(service->token(), QStringLiteral("first"));
    EXPECT_EQ(keychain->stored, QStringLiteral("first"));
    EXPECT_TRUE(functions->calls.isEmpty());

    // The same token again causes neither a second save nor a call.
    service->messagingDidReceiveRegistrationToken(QStringLiteral("first"));
    EXPECT_EQ(keychain->saves, QStringList{"first"});
    EXPECT_TRUE(functions->calls.isEmpty());
}

TEST_F(PushNotificationsServiceTest, AChangedTokenIsReportedAndStoredOnlyAfterTheServerAcceptedIt)
{
    // A different token already in the keychain makes "new" a change that must be reported.
    keychain->stored = QStringLiteral("old");
    service->messagingDidReceiveRegistrationToken(QStringLiteral("new"));
    EXPECT_EQ(service->token(), QStringLiteral("new")) << "in use at once";
    ASSERT_EQ(functions->calls.size(), 1);
    EXPECT_EQ(functions->calls[0].oldToken, QStringLiteral("old"));
    EXPECT_EQ(functions->calls[0].newToken, QStringLiteral("new"));
    // Until the report is answered, the keychain still holds the old token.
    EXPECT_EQ(keychain->stored, QStringLiteral("old"));

    // Calling the completion with a string counts as the server accepting the token.
    functions->calls[0].completion(QStringLiteral("Token updated"));
    EXPECT_EQ(keychain->stored, QStringLiteral("new"));
}

TEST_F(PushNotificationsServiceTest, AFailedReportKeepsTheOldTokenAndLogsTheDescriptionWithoutTokens)
{
    keychain->stored = QStringLiteral("old-secret");
    service->messagingDidReceiveRegistrationToken(QStringLiteral("new-secret"));
    ASSERT_EQ(functions->calls.size(), 1);
    debugLines.clear();
    // The handler is installed only around the completion, so that only its log line is captured;
    // the previous handler is restored right after.
    const auto previous = qInstallMessageHandler(recordMessage);
    functions->calls[0].completion(base::failure(
        base::Error(QStringLiteral("backend.functions"), 14, QStringLiteral("Token new-secret rejected (was old-secret)"))));
    qInstallMessageHandler(previous);
    EXPECT_EQ(keychain->stored, QStringLiteral("old-secret"));
    EXPECT_EQ(service->token(), QStringLiteral("new-secret"));
    ASSERT_EQ(debugLines.size(), 1);
    EXPECT_TRUE(debugLines[0].contains(QLatin1String("firebaseTokenDidUpdate()"))) << debugLines[0].toStdString();
    // The log names the function and keeps the error description, but each token in it is replaced
    // by "<token>".
    EXPECT_TRUE(debugLines[0].contains(QLatin1String(": Token <token> rejected (was <token>)"))) << debugLines[0].toStdString();
    EXPECT_FALSE(debugLines[0].contains(QLatin1String("secret"))) << debugLines[0].toStdString();

    // The next run that gets the same new token reports it again.
    auto nextRun = std::make_shared<FirebasePushNotificationsService>(processor, functions, keychain);
    nextRun->messagingDidReceiveRegistrationToken(QStringLiteral("new-secret"));
    ASSERT_EQ(functions->calls.size(), 2);
    EXPECT_EQ(functions->calls[1].oldToken, QStringLiteral("old-secret"));
}

TEST_F(PushNotificationsServiceTest, NoTokenALockedKeyringOrAGoneServiceWriteNothingWrong)
{
    // A missing token must not even read the keychain.
    service->messagingDidReceiveRegistrationToken(std::nullopt);
    EXPECT_FALSE(service->token().has_value());
    EXPECT_EQ(keychain->reads, 0);

    // A keyring that cannot be read looks like a first run: the token is offered to it, no call is made.
    keychain->broken = true;
    service->messagingDidReceiveRegistrationToken(QStringLiteral("tok"));
    EXPECT_EQ(service->token(), QStringLiteral("tok"));
    EXPECT_TRUE(functions->calls.isEmpty());
    EXPECT_FALSE(keychain->stored.has_value());

    // A reply that arrives after the service is gone stores nothing.
    keychain->broken = false;
    keychain->stored = QStringLiteral("old");
    keychain->saves.clear();
    service->messagingDidReceiveRegistrationToken(QStringLiteral("newer"));
    ASSERT_EQ(functions->calls.size(), 1);
    // The only shared pointer the fixture holds is dropped before the report is answered.
    service.reset();
    functions->calls[0].completion(QStringLiteral("ok"));
    EXPECT_TRUE(keychain->saves.isEmpty());
    EXPECT_EQ(keychain->stored, QStringLiteral("old"));
}

TEST_F(PushNotificationsServiceTest, WithoutATokenItSaysWhyUnlessTheUserRefused)
{
    using Errors = FirebasePushNotificationsService::Errors;
    // Returns an optional error; it is empty when nothing is missing.
    const auto reason = [this] { return service->missingTokenReason(); };
    ASSERT_TRUE(reason());
    EXPECT_TRUE(reason()->is(Errors::kDomain, Errors::registering));
    EXPECT_EQ(reason()->localizedDescription(), QStringLiteral("Push notifications are not ready yet. Try again in a moment"));

    // The reason's description becomes "Push notifications are not available." followed by this
    // failure's own description.
    service->messagingDidFailToRegister(base::Error(QStringLiteral("backend.messaging"), 14,
                                                    QStringLiteral("Could not register with the push gateway: Could not connect to the server.")));
    ASSERT_TRUE(reason());
    EXPECT_TRUE(reason()->is(Errors::kDomain, Errors::registrationFailed));
    EXPECT_EQ(reason()->localizedDescription(),
              QStringLiteral("Push notifications are not available. Could not register with the push gateway: Could not "
                             "connect to the server."));

    // A token that comes after all ends the failure; losing it again is "not ready yet".
    service->messagingDidReceiveRegistrationToken(QStringLiteral("tok"));
    EXPECT_FALSE(reason());
    service->messagingDidReceiveRegistrationToken(std::nullopt);
    ASSERT_TRUE(reason());
    EXPECT_TRUE(reason()->is(Errors::kDomain, Errors::registering));
}

TEST_F(PushNotificationsServiceTest, ForegroundNotificationsShowAsABannerWithSoundAndTapsReachTheProcessor)
{
    std::atomic<int> answers = 0;
    notifications::PresentationOptions options;
    const auto caller = std::this_thread::get_id();
    std::thread::id answeredOn;
    // The answer comes on another thread, hence the atomic counter and the wait.
    service->willPresent(notifications::Notification{}, [&](notifications::PresentationOptions o) {
        options = o;
        answeredOn = std::this_thread::get_id();
        ++answers;
    });
    ASSERT_TRUE(testsupport::waitUntil([&] { return answers == 1; }));
    EXPECT_EQ(options, notifications::PresentationOption::Banner | notifications::PresentationOption::Sound);
    EXPECT_NE(answeredOn, caller);
    EXPECT_TRUE(processor->processed.isEmpty()) << "arriving does not open anything";

    const QVariantMap userInfo{{QStringLiteral("notificationType"), QStringLiteral("new_photos_subscription")}};
    int completions = 0;
    // The tap hands its userInfo to the processor and calls the completion once, both before
    // didReceive returns.
    service->didReceive(notifications::NotificationResponse{{QStringLiteral("m"), {}, {}, userInfo}, {}}, [&] { ++completions; });
    EXPECT_EQ(processor->processed, QList<QVariantMap>{userInfo});
    EXPECT_EQ(completions, 1);
}

TEST_F(PushNotificationsServiceTest, ARefusedPermissionIsRecordedAndNothingRegisters)
{
    // Refuses at once, so registration sees the answer synchronously.
    struct RefusingCenter : notifications::NotificationCenter {
        void requestAuthorization(notifications::AuthorizationOptions, AuthorizationCompletion completion) override
        {
            completion(false, std::nullopt);
        }
    };
    const auto previous = notifications::NotificationCenter::current();
    notifications::NotificationCenter::setCurrent(std::make_shared<RefusingCenter>());
    std::optional<FirebasePushNotificationsService::Status> status;
    auto subscription = service->status().subscribe([&](FirebasePushNotificationsService::Status s) { status = s; });
    // The status is delivered as soon as the test subscribes, so unknown is seen before
    // registering.
    EXPECT_EQ(status, FirebasePushNotificationsService::Status::unknown);
    service->registerForPushNotifications();
    EXPECT_EQ(status, FirebasePushNotificationsService::Status::forbidden);
    // Gives any late registration work time to run before checking that no token appeared.
    testsupport::spin(std::chrono::milliseconds(100));
    EXPECT_FALSE(service->token().has_value());
    EXPECT_FALSE(service->missingTokenReason()) << "a refusal is named by the caller: \"prohibited\"";
    subscription.dispose();
    // Puts back the center that was current before this test.
    notifications::NotificationCenter::setCurrent(previous);
}

} // namespace
