/*
 * Runs push notifications: asks for notification permission, registers with the messaging client,
 * keeps the registration token, and handles incoming messages and taps.
 * registerForPushNotifications makes this service the delegate of both the messaging client and
 * the notification center, so later tokens, failures, messages and presentation questions come
 * back through the delegate methods. The token, the permission refusal and the registration
 * failure share one mutex, read by token() and missingTokenReason(). Each new token is compared
 * with the keychain copy; when a different one is stored, the new token is sent to the server
 * first and saved only after it is accepted.
 */
#include "core/Push/FirebasePushNotificationsService.h"

#include "base/Error.h"
#include "dispatch/Background.h"
#include "dispatch/MainQueue.h"
#include "notifications/NotificationCenter.h"

#include <QCoreApplication>
#include <QDebug>

namespace core {

FirebasePushNotificationsService::FirebasePushNotificationsService(std::shared_ptr<PushProcessorLayer> pushProcessor,
                                                                   std::shared_ptr<FirebaseFunctionsLayer> functionsLayer,
                                                                   std::shared_ptr<KeychainLayer> keychainLayer)
    : m_pushProcessor(std::move(pushProcessor)), m_functionsLayer(std::move(functionsLayer)), m_keychainLayer(std::move(keychainLayer))
{
}

std::optional<QString> FirebasePushNotificationsService::token() const
{
    // The copy is taken under the same lock that every writer of the token takes.
    std::lock_guard lock(m_tokenMutex);
    return m_token;
}

std::optional<base::Error> FirebasePushNotificationsService::missingTokenReason() const
{
    std::lock_guard lock(m_tokenMutex);
    // A present token or a refused permission gives nothing.
    if (m_token || m_forbidden)
        return std::nullopt;
    // A recorded failure takes precedence over the not-ready message until a token clears it.
    if (m_registrationFailure)
        return base::Error(Errors::kDomain, Errors::registrationFailed,
                           QCoreApplication::translate("Yestermap", "Push notifications are not available. %1")
                               .arg(m_registrationFailure->localizedDescription()));
    return base::Error(Errors::kDomain, Errors::registering,
                       QCoreApplication::translate("Yestermap", "Push notifications are not ready yet. Try again in a moment"));
}

void FirebasePushNotificationsService::registerForPushNotifications()
{
    const auto messaging = backend::Messaging::messaging();
    // The delegates receive weak pointers, so they do not keep the service alive. weak_from_this
    // is empty unless the service is already owned by a shared_ptr.
    messaging->setDelegate(weak_from_this());
    const auto center = notifications::NotificationCenter::current();
    center->setDelegate(weak_from_this());
    using notifications::AuthorizationOption;
    std::weak_ptr<FirebasePushNotificationsService> weakSelf = weak_from_this();
    center->requestAuthorization(AuthorizationOption::Alert | AuthorizationOption::Badge | AuthorizationOption::Sound,
                                 [weakSelf, messaging](bool granted, std::optional<base::Error>) {
                                     auto self = weakSelf.lock();
                                     if (!self)
                                         return;
                                     // On refusal the flag is set under the lock before the status
                                     // is sent, so a subscriber that then calls
                                     // missingTokenReason() already gets nothing.
                                     if (!granted) {
                                         {
                                             std::lock_guard lock(self->m_tokenMutex);
                                             self->m_forbidden = true;
                                         }
                                         self->m_status.onNext(Status::forbidden);
                                         return;
                                     }
                                     // Registration is posted to the main queue, whatever thread
                                     // runs this callback.
                                     self->m_status.onNext(Status::granted);
                                     // The desktop's remote-notification registration: the messaging
                                     // client registers with the push gateway and reports the token.
                                     dispatch::MainQueue::async([messaging] { messaging->registerForRemoteNotifications(); });
                                 });
}

void FirebasePushNotificationsService::messagingDidReceiveRegistrationToken(const std::optional<QString>& fcmToken)
{
    {
        std::lock_guard lock(m_tokenMutex);
        // An absent token replaces the held one too; only a present token clears an earlier
        // failure.
        m_token = fcmToken;
        if (m_token)
            m_registrationFailure.reset();
    }
    // This runs after the lock is released: firebaseTokenDidUpdate calls token(), which takes the
    // same mutex again, and std::mutex is not recursive.
    firebaseTokenDidUpdate();
}

void FirebasePushNotificationsService::firebaseTokenDidUpdate()
{
    const auto current = token();
    if (!current)
        return;
    // A token equal to the keychain copy needs neither a server call nor a save.
    if (const auto stored = m_keychainLayer->storedToken(); stored && *stored == *current)
        return;
    const auto stored = m_keychainLayer->storedToken();
    if (!stored) {
        // The first token this device has: nothing to tell the server.
        m_keychainLayer->saveToken(*current);
        return;
    }
    // Example: the keychain holds "A" and the new token is "B", so updateToken("A", "B") runs and
    // only a success stores "B". On failure the keychain keeps "A", so the next token update sends
    // "A" again as the old token.
    std::weak_ptr<FirebasePushNotificationsService> weakSelf = weak_from_this();
    const QString oldToken = *stored;
    const QString newToken = *current;
    m_functionsLayer->updateToken(oldToken, newToken, [weakSelf, oldToken, newToken](base::Result<QString> reply) {
        if (!reply) {
            qDebug().noquote() << QStringLiteral("%1 firebaseTokenDidUpdate() %2: %3")
                                      .arg(QStringLiteral(__FILE__))
                                      .arg(__LINE__)
                                      // Tokens never reach a log.
                                      .arg(base::withoutSecrets(reply.error().localizedDescription(), {oldToken, newToken},
                                                                QStringLiteral("<token>")));
            return;
        }
        // Store the token the server accepted; a newer one is reported by its own call.
        if (auto self = weakSelf.lock())
            self->m_keychainLayer->saveToken(newToken);
    });
}

void FirebasePushNotificationsService::messagingDidReceiveMessage(const backend::RemoteMessage& message)
{
    // Every message that reaches the running program is also written to the debug console.
    qDebug().noquote() << "Push message received:" << message.data;
    // The desktop's stand-in for the system delivering a remote notification to the running program.
    notifications::NotificationCenter::current()->deliver(
        notifications::Notification{message.messageID, message.title, message.body, message.data});
}

// The failure is kept until a token arrives, and missingTokenReason reports it while there is no
// token and permission was not refused.
void FirebasePushNotificationsService::messagingDidFailToRegister(const base::Error& error)
{
    std::lock_guard lock(m_tokenMutex);
    m_registrationFailure = error;
}

void FirebasePushNotificationsService::willPresent(const notifications::Notification&,
                                                   std::function<void(notifications::PresentationOptions)> completionHandler)
{
    // Every notification is answered with banner and sound, from a background task rather than
    // within this call.
    dispatch::background([completionHandler = std::move(completionHandler)] {
        completionHandler(notifications::PresentationOption::Banner | notifications::PresentationOption::Sound);
    });
}

void FirebasePushNotificationsService::didReceive(const notifications::NotificationResponse& response,
                                                  std::function<void()> completionHandler)
{
    // The tap is processed before the completion handler runs, both within this call.
    m_pushProcessor->process(response.notification.userInfo);
    completionHandler();
}

} // namespace core
