#pragma once

#include "backend/App.h"
#include "base/Result.h"
#include "http/Response.h"

#include <QJsonArray>
#include <QString>
#include <QUrl>
#include <QVariantMap>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace http {
class Session;
}

namespace rx {
class Scheduler;
}

namespace backend {

// A push message as the push gateway delivers it.
struct RemoteMessage {
    QString messageID;
    QString title;
    QString body;
    QVariantMap data;
};

// Hears of the registration token and of the messages that arrive. Called on the main thread.
class MessagingDelegate {
public:
    virtual ~MessagingDelegate() = default;
    // The token this installation receives messages under: once per run when it is first known,
    // and again whenever it changes.
    virtual void messagingDidReceiveRegistrationToken(const std::optional<QString>& fcmToken) = 0;
    virtual void messagingDidReceiveMessage(const RemoteMessage& message) = 0;
    // A registration attempt failed: the gateway could not be reached, refused it or answered
    // without a token, or the app has no usable gateway address (then nothing is retried). Told
    // after every failed attempt, so the reason stays current until a token comes.
    virtual void messagingDidFailToRegister(const base::Error& error) { Q_UNUSED(error); }
};

// The push-messaging client. The desktop has no system push channel, so the client registers
// this installation with the app's push gateway, which hands out the registration token, and
// then long-polls the gateway for the messages sent to that token. The token never appears in an
// address or a log. A failed registration is written to the debug console once, when the first
// attempt of a series fails (and once more when a later attempt succeeds); the retries that
// follow are not. Use it on the main thread.
//
// A gateway that answers at once is not hammered: after a failed call, an empty reply that came
// back before the poll's hold time, a token the gateway no longer knows (before registering
// again) and a reply with more messages than one may hold, the client pauses. The pause starts at
// firstRetryDelay and doubles after each up to maximumRetryDelay, each drawn at random from the
// upper half of its span; a good poll (messages, or an empty reply held its time) starts over.
class Messaging : public std::enable_shared_from_this<Messaging> {
public:
    struct Configuration {
        // How long the gateway may hold a poll open when no message is waiting.
        std::chrono::seconds pollWait{25};
        std::chrono::milliseconds firstRetryDelay{1000};
        std::chrono::milliseconds maximumRetryDelay{std::chrono::minutes(5)};
        // The most messages taken from one reply; the rest are refused (logged the first time),
        // and the next poll asks for what follows the last one taken.
        int maximumMessagesPerReply = 100;
        // The file that keeps this installation's id across runs; empty: the application's data folder.
        QString installationIdFile;
        // Where the pauses are waited out, and the clock that times the polls; empty: the main
        // loop and the steady clock. Tests put a virtual-time scheduler and its clock here.
        std::shared_ptr<rx::Scheduler> scheduler;
        std::function<std::chrono::steady_clock::time_point()> clock;
    };

    explicit Messaging(std::shared_ptr<App> app);
    Messaging(std::shared_ptr<App> app, Configuration configuration);
    ~Messaging();

    // The client of the default app (made on first use).
    static std::shared_ptr<Messaging> messaging();

    // Sets the delegate; a token known already is handed to it on a later turn of the main loop.
    void setDelegate(std::weak_ptr<MessagingDelegate> delegate);
    std::optional<QString> fcmToken() const { return m_token; }

    // Starts registration and message delivery (once; later calls do nothing).
    void registerForRemoteNotifications();

private:
    using Step = void (Messaging::*)();

    base::Result<QUrl> gatewayEndpoint(const QString& method) const;
    void registerInstallation();
    void registrationFailed(const QString& reason, bool willRetry);
    void poll();
    void onPolled(const base::Result<http::Response>& reply, std::chrono::steady_clock::time_point sent);
    // Runs `step` on a later turn, at once or after the next pause.
    std::function<void()> later(Step step);
    void next(Step step);
    void pauseThen(Step step);
    void setToken(const QString& token);
    // Hands the messages of a reply to the delegate, no more than the configuration allows;
    // false when there were more.
    bool deliver(const QJsonArray& messages);
    QString installationId();

    std::shared_ptr<App> m_app;
    Configuration m_configuration;
    std::unique_ptr<http::Session> m_session;
    std::weak_ptr<MessagingDelegate> m_delegate;
    std::optional<QString> m_token;
    QString m_installationId;
    QString m_lastMessageId;
    // The upper end of the next pause's span.
    std::chrono::milliseconds m_backoff;
    bool m_started = false;
    // A registration attempt has failed since the last success (its failure was logged).
    bool m_registrationFailing = false;
    // A reply's surplus of messages has been logged once.
    bool m_refusalLogged = false;
};

} // namespace backend
