#pragma once

#include "backend/Messaging.h"
#include "core/Push/PushNotificationsLayer.h"
#include "notifications/NotificationCenterDelegate.h"
#include "reactive/BehaviorSubject.h"

#include <mutex>

namespace core {

// Keeps the push registration token: in memory for this run, in the keychain across runs, and
// on the server side through "updateToken" whenever it changes. Shows notifications that
// arrive while the program runs as a banner with sound, and hands tapped ones to the push processor.
class FirebasePushNotificationsService final : public PushNotificationsLayer,
                                               public backend::MessagingDelegate,
                                               public notifications::NotificationCenterDelegate,
                                               public std::enable_shared_from_this<FirebasePushNotificationsService> {
public:
    enum class Status { unknown, granted, forbidden };

    // Why there is no token yet (missingTokenReason()).
    struct Errors {
        static inline const QString kDomain = QStringLiteral("FirebasePushNotificationsService.Errors");
        enum Code {
            registering = 1,        // the permission answer or the registration is still to come
            registrationFailed = 2, // the push gateway did not register this installation
        };
    };

    FirebasePushNotificationsService(std::shared_ptr<PushProcessorLayer> pushProcessor,
                                     std::shared_ptr<FirebaseFunctionsLayer> functionsLayer,
                                     std::shared_ptr<KeychainLayer> keychainLayer);

    std::optional<QString> token() const override;
    void registerForPushNotifications() override;
    std::optional<base::Error> missingTokenReason() const override;

    // The user's answer to the permission request.
    rx::Observable<Status> status() const { return m_status.asObservable(); }

    // backend::MessagingDelegate
    void messagingDidReceiveRegistrationToken(const std::optional<QString>& fcmToken) override;
    void messagingDidReceiveMessage(const backend::RemoteMessage& message) override;
    void messagingDidFailToRegister(const base::Error& error) override;

    // notifications::NotificationCenterDelegate
    void willPresent(const notifications::Notification& notification,
                     std::function<void(notifications::PresentationOptions)> completionHandler) override;
    void didReceive(const notifications::NotificationResponse& response, std::function<void()> completionHandler) override;

private:
    void firebaseTokenDidUpdate();

    std::shared_ptr<PushProcessorLayer> m_pushProcessor;
    std::shared_ptr<FirebaseFunctionsLayer> m_functionsLayer;
    std::shared_ptr<KeychainLayer> m_keychainLayer;
    rx::BehaviorSubject<Status> m_status{Status::unknown};
    mutable std::mutex m_tokenMutex;
    std::optional<QString> m_token;
    bool m_forbidden = false;
    std::optional<base::Error> m_registrationFailure;
};

} // namespace core
