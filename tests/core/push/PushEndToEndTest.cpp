// The push road end to end over loopback: the sample backend's push gateway hands out and
// rotates the registration token, its functions take the token reports, and a simulated
// delivery travels through the messaging client and the notification centre to the processor.
// The CloudBackend environment is added in FunctionsServiceTest.cpp.

#include "CloudBackend.h"
#include "KeychainSession.h"
#include "core/FirebaseFunctionsService.h"
#include "core/FirestoreService.h"
#include "core/Push/FirebasePushNotificationsService.h"
#include "core/Push/PushProcessorService.h"
#include "core/SubscriptionsService.h"
#include "notifications/NotificationCenter.h"

#include <gtest/gtest.h>

using core::FirebasePushNotificationsService;
using core::PushProcessorService;

namespace {

// The in-app banner, tapped as soon as it shows.
struct TappingBanner : notifications::BannerPresenter {
    // Every notification presented, in order.
    QList<notifications::Notification> shown;
    void present(const notifications::Notification& notification, notifications::PresentationOptions, std::function<void()> onTap) override
    {
        shown.append(notification);
        // The tap fires synchronously during presentation, so each delivery reaches the service as
        // a tap at once.
        onTap();
    }
};

// Returns the data of the backend's recorded updateToken calls, in recorded order, skipping other
// functions.
QList<QJsonObject> updateTokenCalls()
{
    QList<QJsonObject> calls;
    for (const QJsonValue& call : cloudtest::functionCalls()) {
        if (call.toObject().value("function").toString() == QLatin1String("updateToken"))
            calls.append(call.toObject().value("data").toObject());
    }
    return calls;
}

QString rotate(const QString& token)
{
    // Gives an empty string when the backend's reply has no "token".
    return cloudtest::request("POST", "/admin/v1/push/tokens:rotate", {{"token", token}}).value("token").toString();
}

TEST(PushEndToEnd, TokensAreStoredReportedAndNewPhotosReachTheProcessor)
{
    if (const QString problem = keychainSessionProblem(); !problem.isEmpty())
        GTEST_SKIP() << problem.toStdString();
    ASSERT_TRUE(cloudtest::CloudBackend::running);
    QDBusConnection bus = QDBusConnection::sessionBus();
    // The tap needs the in-app TappingBanner, so the test skips when a desktop notification
    // service is registered.
    if (bus.interface()->isServiceRegistered(QStringLiteral("org.freedesktop.Notifications")).value())
        GTEST_SKIP() << "a desktop notification service runs here; the test taps the in-app banner";
    ASSERT_TRUE(clearStoredToken());
    // The backend's call log is shared with other tests in this program, so the counts below are
    // compared against this baseline.
    const int callsBefore = int(updateTokenCalls().size());

    auto center = std::make_shared<notifications::NotificationCenter>();
    auto banner = std::make_shared<TappingBanner>();
    center->setBannerPresenter(banner);
    // Installed globally before registering; it is set back to null at the end of the test.
    notifications::NotificationCenter::setCurrent(center);

    auto processor = std::make_shared<PushProcessorService>();
    auto keychain = std::make_shared<core::KeychainService>(testKeychainService());
    auto service = std::make_shared<FirebasePushNotificationsService>(processor, std::make_shared<core::FirebaseFunctionsService>(), keychain);
    service->registerForPushNotifications();

    // The first token is stored without a call.
    ASSERT_TRUE(testsupport::waitUntil([&] { return service->token().has_value(); }, std::chrono::seconds(10)));
    const QString first = *service->token();
    EXPECT_EQ(keychain->storedToken(), first);
    EXPECT_EQ(updateTokenCalls().size(), callsBefore);

    // A changed token is reported with the old and the new one, and stored after the reply.
    const QString second = rotate(first);
    ASSERT_FALSE(second.isEmpty());
    // Waits on the keychain rather than on the token, because the token is stored only after the
    // backend replies.
    ASSERT_TRUE(testsupport::waitUntil([&] { return keychain->storedToken() == second; }, std::chrono::seconds(10)));
    EXPECT_EQ(service->token(), second);
    ASSERT_EQ(updateTokenCalls().size(), callsBefore + 1);
    EXPECT_EQ(updateTokenCalls().last(), QJsonObject({{"oldToken", first}, {"newToken", second}}));

    // A refused report leaves the old token stored while the new one is used.
    cloudtest::request("POST", "/admin/v1/functions/updateToken:failNext", {{"times", 1}, {"status", "UNAVAILABLE"}});
    const QString third = rotate(second);
    // Waits until the failing report is recorded, then spins so that its failed reply is handled
    // before checking that nothing was stored.
    ASSERT_TRUE(testsupport::waitUntil([&] { return updateTokenCalls().size() == callsBefore + 2; }, std::chrono::seconds(10)));
    testsupport::spin(std::chrono::milliseconds(300));
    EXPECT_EQ(service->token(), third);
    EXPECT_EQ(keychain->storedToken(), second)
        << "stored is the third token: " << (keychain->storedToken() == third) << ", reports made: "
        << updateTokenCalls().size() - callsBefore << ", token in use is the third: " << (service->token() == third);

    // Subscribe with the token in use, then let new photos appear in the area.
    auto subscriptions = std::make_shared<core::SubscriptionsService>(std::make_shared<core::FirestoreService>(), service);
    std::optional<base::Result<void>> subscribed;
    // The latitude bounds 59.9 to 59.95 are the ones every delivered photo is checked against
    // below.
    subscriptions->subscribe(QStringLiteral("Palace Square"), 1826, 2000, 59.95, 30.4, 59.9, 30.3, 13.5,
                             [&](base::Result<void> r) { subscribed = r; });
    ASSERT_TRUE(cloudtest::await(subscribed).has_value());
    std::optional<base::Result<QList<core::Subscription>>> listed;
    subscriptions->fetchSubscriptions([&](base::Result<QList<core::Subscription>> r) { listed = r; });
    const auto mine = cloudtest::await(listed);
    ASSERT_TRUE(mine.has_value());
    ASSERT_EQ(mine->size(), 1);

    std::optional<QList<core::Photo>> tappedPhotos;
    // Empty events are ignored; the event data carries the tapped photos as QList<core::Photo>.
    // The subscription lives until dispose below.
    auto watching = processor->event().subscribe([&](const PushProcessorService::Event& event) {
        if (event)
            tappedPhotos = std::any_cast<QList<core::Photo>>(event->data);
    });
    const QJsonObject delivered = cloudtest::simulateNewPhotos(mine->first().id, 3);
    ASSERT_EQ(delivered.value("delivered").toInt(), 3);
    ASSERT_TRUE(testsupport::waitUntil([&] { return tappedPhotos.has_value(); }, std::chrono::seconds(10)));
    // Three new photos arrive as a single banner.
    ASSERT_EQ(banner->shown.size(), 1);
    EXPECT_EQ(banner->shown.first().title, QStringLiteral("New photos"));

    listed.reset();
    subscriptions->fetchSubscriptions([&](base::Result<QList<core::Subscription>> r) { listed = r; });
    const auto after = cloudtest::await(listed);
    ASSERT_TRUE(after.has_value());
    ASSERT_EQ(after->first().list.size(), 1);
    // The tapped photos must equal the photo list now stored on the subscription.
    EXPECT_EQ(*tappedPhotos, after->first().list.first().photos);
    ASSERT_EQ(tappedPhotos->size(), 3);
    for (const core::Photo& photo : *tappedPhotos) {
        EXPECT_GE(photo.location.latitude, 59.9);
        EXPECT_LE(photo.location.latitude, 59.95);
    }
    watching.dispose();
    // Resets the global center and clears the keyring entry so that later tests start from
    // nothing.
    notifications::NotificationCenter::setCurrent(nullptr);
    ASSERT_TRUE(clearStoredToken());
}

} // namespace
