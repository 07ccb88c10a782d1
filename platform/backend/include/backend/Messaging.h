#pragma once

#include "backend/App.h"
#include "base/Result.h"

#include <QString>
#include <QUrl>
#include <QVariantMap>

#include <chrono>
#include <memory>
#include <optional>

namespace http {
class Session;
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
// then long-polls the gateway for the messages sent to that token. Transfer failures and a
// gateway that is down are retried with growing pauses; the token never appears in an address
// or a log. A failed registration is written to the debug console once, when the first attempt
// of a series fails (and once more when a later attempt succeeds); the retries that follow are
// not. Use it on the main thread.
class Messaging : public std::enable_shared_from_this<Messaging> {
public:
    struct Configuration {
        // How long the gateway may hold a poll open when no message is waiting.
        std::chrono::seconds pollWait{25};
        std::chrono::milliseconds firstRetryDelay{1000};
        std::chrono::milliseconds maximumRetryDelay{60000};
        // The file that keeps this installation's id across runs; empty: the application's data folder.
        QString installationIdFile;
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
    base::Result<QUrl> gatewayEndpoint(const QString& method) const;
    void registerInstallation();
    void registrationFailed(const QString& reason, bool willRetry);
    void poll();
    void retry(void (Messaging::*step)());
    void setToken(const QString& token);
    void deliver(const QJsonValue& messages);
    QString installationId();

    std::shared_ptr<App> m_app;
    Configuration m_configuration;
    std::unique_ptr<http::Session> m_session;
    std::weak_ptr<MessagingDelegate> m_delegate;
    std::optional<QString> m_token;
    QString m_installationId;
    QString m_lastMessageId;
    std::chrono::milliseconds m_retryDelay;
    bool m_started = false;
    bool m_registrationFailing = false;
};

} // namespace backend
