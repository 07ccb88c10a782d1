/*
 * Tests the notification centre on a private D-Bus session bus started once for the program.
 * Without a desktop notifications service the centre shows notifications through its banner
 * presenter. With the fake service registered it sends them over D-Bus. Either way, opening a
 * notification is routed back to the delegate. A global environment starts dbus-daemon and points
 * the session bus at it, and if that fails every fixture test is skipped. The recording delegate
 * and banner store what they get and answer at once, so tests wait on their lists.
 */
#include "FakeNotificationServer.h"
#include "TestSupport.h"
#include "notifications/NotificationCenter.h"

#include <QDBusConnection>
#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

using namespace notifications;

namespace {

// A private session bus for this program, so the fake notification service meets nobody else's.
class PrivateBus : public ::testing::Environment {
public:
    // Each failing step returns with ready still false. Tests then skip rather than fail when
    // dbus-daemon is missing, does not start, or prints no address.
    void SetUp() override
    {
        const QString daemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
        if (daemon.isEmpty())
            return;
        // --print-address=1 writes the bus address to standard output, read here as the first
        // line. --nofork keeps the daemon as this child process so TearDown can kill it.
        m_process.start(daemon, {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
        if (!m_process.waitForStarted() || !m_process.waitForReadyRead(10000))
            return;
        const QByteArray address = m_process.readLine().trimmed();
        if (address.isEmpty())
            return;
        // The variable is set before the first sessionBus() call, so the program's session
        // connection goes to this private daemon.
        qputenv("DBUS_SESSION_BUS_ADDRESS", address);
        ready = QDBusConnection::sessionBus().isConnected();
    }

    void TearDown() override
    {
        m_process.kill();
        m_process.waitForFinished();
    }

    static inline bool ready = false;

private:
    QProcess m_process;
};

// Registering at namespace scope has gtest run this environment's SetUp before any test. gtest
// takes ownership of the object.
const auto* const privateBus = ::testing::AddGlobalTestEnvironment(new PrivateBus);

struct RecordingDelegate : NotificationCenterDelegate {
    // What willPresent answers when asked how to show a notification: banner and sound unless a
    // test changes it.
    PresentationOptions answer = PresentationOption::Banner | PresentationOption::Sound;
    QList<Notification> presented;
    QList<NotificationResponse> received;

    void willPresent(const Notification& notification, std::function<void(PresentationOptions)> completionHandler) override
    {
        presented.append(notification);
        completionHandler(answer);
    }

    void didReceive(const NotificationResponse& response, std::function<void()> completionHandler) override
    {
        received.append(response);
        completionHandler();
    }
};

struct RecordingBanner : BannerPresenter {
    QList<Notification> shown;
    QList<PresentationOptions> options;
    // Only the latest tap callback is kept. Tests call it to act as a tap on that banner.
    std::function<void()> lastTap;

    void present(const Notification& notification, PresentationOptions presentationOptions, std::function<void()> onTap) override
    {
        shown.append(notification);
        options.append(presentationOptions);
        lastTap = std::move(onTap);
    }
};

// The notification every test delivers, identifier "m1". Its user info is compared with what
// reaches the delegate.
Notification newPhotos()
{
    return Notification{QStringLiteral("m1"), QStringLiteral("New photos"), QStringLiteral("3 new photos in Nevsky"),
                        QVariantMap{{QStringLiteral("notificationType"), QStringLiteral("new_photos_subscription")},
                                    {QStringLiteral("newPhotos"), QStringLiteral("[]")}}};
}

class NotificationCenterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!PrivateBus::ready)
            GTEST_SKIP() << "dbus-daemon is not available";
        center = std::make_shared<NotificationCenter>();
        center->setDelegate(delegate);
        center->setBannerPresenter(banner);
    }

    void authorize(AuthorizationOptions options)
    {
        std::optional<bool> granted;
        // The error argument is ignored, and only whether the request was granted is kept.
        center->requestAuthorization(options, [&](bool answer, std::optional<base::Error>) { granted = answer; });
        EXPECT_FALSE(granted.has_value()) << "the answer comes on a later turn of the event loop";
        ASSERT_TRUE(testsupport::waitUntil([&] { return granted.has_value(); }));
        EXPECT_TRUE(*granted);
    }

    std::shared_ptr<RecordingDelegate> delegate = std::make_shared<RecordingDelegate>();
    std::shared_ptr<RecordingBanner> banner = std::make_shared<RecordingBanner>();
    std::shared_ptr<NotificationCenter> center;
};

// Tapping the banner twice gives one didReceive with the default action, carrying the delivered
// user info.
TEST_F(NotificationCenterTest, WithoutADesktopServiceTheBannerShowsAndItsTapReachesTheDelegateOnce)
{
    authorize(AuthorizationOption::Alert | AuthorizationOption::Badge | AuthorizationOption::Sound);
    center->deliver(newPhotos());
    ASSERT_TRUE(testsupport::waitUntil([&] { return banner->shown.size() == 1; }));
    EXPECT_EQ(delegate->presented.size(), 1);
    EXPECT_EQ(banner->options.first(), PresentationOption::Banner | PresentationOption::Sound);
    EXPECT_TRUE(delegate->received.isEmpty()) << "arriving is not opening";

    banner->lastTap();
    banner->lastTap();
    ASSERT_TRUE(testsupport::waitUntil([&] { return !delegate->received.isEmpty(); }));
    // Gives a second response time to arrive before the count is checked.
    testsupport::spin(std::chrono::milliseconds(50));
    ASSERT_EQ(delegate->received.size(), 1);
    EXPECT_EQ(delegate->received.first().notification.userInfo, newPhotos().userInfo);
    EXPECT_EQ(delegate->received.first().actionIdentifier, defaultActionIdentifier());
}

// In every row willPresent still runs once, yet no banner appears. The rows cover no
// authorization, sound but not alert, and a delegate answer without Banner.
TEST_F(NotificationCenterTest, ShowsNothingWithoutPermissionOrWhenTheDelegateAsksForNoBanner)
{
    struct Row {
        const char* name;
        AuthorizationOptions authorized;
        PresentationOptions answer;
    };
    const Row rows[] = {
        {"no permission asked", {}, PresentationOption::Banner},
        {"sound only allowed", AuthorizationOption::Sound, PresentationOption::Banner | PresentationOption::Sound},
        {"delegate wants no banner", AuthorizationOption::Alert, PresentationOption::Sound},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        auto fresh = std::make_shared<NotificationCenter>();
        auto quiet = std::make_shared<RecordingBanner>();
        auto recording = std::make_shared<RecordingDelegate>();
        recording->answer = row.answer;
        fresh->setDelegate(recording);
        fresh->setBannerPresenter(quiet);
        // Empty options mean no request is made at all.
        if (row.authorized) {
            bool answered = false;
            fresh->requestAuthorization(row.authorized, [&](bool, std::optional<base::Error>) { answered = true; });
            ASSERT_TRUE(testsupport::waitUntil([&] { return answered; }));
        }
        fresh->deliver(newPhotos());
        // No event marks "no banner", so the test waits a fixed 100 ms.
        testsupport::spin(std::chrono::milliseconds(100));
        EXPECT_EQ(recording->presented.size(), 1);
        EXPECT_TRUE(quiet->shown.isEmpty());
    }
}

TEST_F(NotificationCenterTest, ADesktopServiceShowsTheNotificationAndItsDefaultActionIsTheTap)
{
    // The server gets its own named connection, a separate peer from the centre's default session
    // connection. A centre made after publish sends to the service, and no banner is shown.
    QDBusConnection serverBus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("fake-server"));
    ASSERT_TRUE(serverBus.isConnected());
    FakeNotificationServer server(serverBus);
    ASSERT_TRUE(server.publish());
    auto withDesktop = std::make_shared<NotificationCenter>();
    withDesktop->setDelegate(delegate);
    withDesktop->setBannerPresenter(banner);
    bool answered = false;
    withDesktop->requestAuthorization(AuthorizationOption::Alert | AuthorizationOption::Sound,
                                      [&](bool, std::optional<base::Error>) { answered = true; });
    ASSERT_TRUE(testsupport::waitUntil([&] { return answered; }));

    withDesktop->deliver(newPhotos());
    ASSERT_TRUE(testsupport::waitUntil([&] { return server.calls.size() == 1; }));
    const auto call = server.calls.first();
    EXPECT_EQ(call.summary, QStringLiteral("New photos"));
    EXPECT_EQ(call.body, QStringLiteral("3 new photos in Nevsky"));
    // The first action key is "default", the key the service sends back through ActionInvoked.
    EXPECT_EQ(call.actions.value(0), QStringLiteral("default"));
    // Sound was both authorized and chosen by the delegate, so a sound hint is sent.
    EXPECT_TRUE(call.hints.contains(QStringLiteral("sound-name")));
    testsupport::spin(std::chrono::milliseconds(100));
    EXPECT_TRUE(banner->shown.isEmpty());

    // Another program's notification (an id we never got) is not ours to open.
    emit server.ActionInvoked(77, QStringLiteral("default"));
    testsupport::spin(std::chrono::milliseconds(100));
    EXPECT_TRUE(delegate->received.isEmpty());

    // Id 1 is what the server returned for the first Notify, so this opens m1.
    emit server.ActionInvoked(1, QStringLiteral("default"));
    ASSERT_TRUE(testsupport::waitUntil([&] { return delegate->received.size() == 1; }));
    EXPECT_EQ(delegate->received.first().notification.identifier, QStringLiteral("m1"));
    EXPECT_EQ(delegate->received.first().notification.userInfo, newPhotos().userInfo);

    // A closed notification can no longer be opened.
    withDesktop->deliver(newPhotos());
    ASSERT_TRUE(testsupport::waitUntil([&] { return server.calls.size() == 2; }));
    testsupport::spin(std::chrono::milliseconds(50));
    // After the close signal for id 2, a later action on that id is ignored and no second response
    // arrives.
    emit server.NotificationClosed(2, 2);
    emit server.ActionInvoked(2, QStringLiteral("default"));
    testsupport::spin(std::chrono::milliseconds(200));
    EXPECT_EQ(delegate->received.size(), 1);

    // Releases the name and path so that later tests on this bus see no desktop service.
    server.withdraw();
}

// The completion handler runs on a detached thread. The banner still appears with exactly the
// option given.
TEST_F(NotificationCenterTest, ADelegateAnsweringFromAnotherThreadIsHonoured)
{
    struct ThreadedDelegate : RecordingDelegate {
        void willPresent(const Notification& notification, std::function<void(PresentationOptions)> completionHandler) override
        {
            presented.append(notification);
            std::thread([completionHandler] { completionHandler(PresentationOption::Banner); }).detach();
        }
    };
    auto threaded = std::make_shared<ThreadedDelegate>();
    center->setDelegate(threaded);
    authorize(AuthorizationOption::Alert);
    center->deliver(newPhotos());
    ASSERT_TRUE(testsupport::waitUntil([&] { return banner->shown.size() == 1; }));
    EXPECT_EQ(banner->options.first(), PresentationOptions(PresentationOption::Banner));
}

TEST_F(NotificationCenterTest, AGoneDelegateOrCentreIsNotCalled)
{
    authorize(AuthorizationOption::Alert);
    center->deliver(newPhotos());
    ASSERT_TRUE(testsupport::waitUntil([&] { return banner->shown.size() == 1; }));
    // The tap callback outlives the centre. Once the centre is released, calling it reaches the
    // delegate, still held by the fixture, not at all.
    auto tap = banner->lastTap;
    center.reset();
    tap();
    testsupport::spin(std::chrono::milliseconds(50));
    EXPECT_TRUE(delegate->received.isEmpty());
}

} // namespace
