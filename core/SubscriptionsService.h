#pragma once

#include "backend/Functions.h"
#include "core/SubscriptionsLayer.h"

#include <optional>

namespace core {

class SubscriptionsService final : public SubscriptionsLayer, public std::enable_shared_from_this<SubscriptionsService> {
public:
    struct Errors {
        static inline const QString kDomain = QStringLiteral("SubscriptionsService.Errors");
        enum Code {
            missingToken = 1, // "Push notifications are prohibited. Change the settings "
            unknownError = 2, // "Unknown error. try again later"
            invalidArea = 3,  // the box or zoom cannot make an archive request
        };
        static base::Error make(Code code);
    };

    SubscriptionsService(std::shared_ptr<FirestoreLayer> firestore, std::shared_ptr<PushNotificationsLayer> pushNotificationsLayer);

    void subscribe(const QString& title, int fromYear, int toYear, double maxLat, double maxLng, double minLat,
                   double minLng, double zoom, Completion completion) override;
    void fetchSubscriptions(ListCompletion completion) override;
    void deleteSubscription(const Subscription& subscription, ListCompletion completion) override;

    // The params text a subscription asks the archive with: the archive's params text with "z"
    // = the zoom rounded half away from zero plus 2, and "localWork" always true. Nothing when the
    // zoom or a coordinate cannot make one.
    static std::optional<QString> paramsText(int fromYear, int toYear, double maxLat, double maxLng, double minLat,
                                             double minLng, double zoom);

    // The eight-key subscription document.
    static QVariantMap document(const QString& title, const QString& token, const QString& paramsText, double date);

    // The outcome of a list reply: the call's error unchanged, `unknownError` for data that is not
    // a dictionary, the decoding error, or the subscriptions in reply order.
    static base::Result<QList<Subscription>> subscriptions(const base::Result<backend::HTTPSCallableResult>& reply);

private:
    // The failure of a call made without a push token: the refusal, or why there is no token.
    base::Error missingTokenError() const;
    void call(const QString& function, const QJsonObject& data, ListCompletion completion);

    std::shared_ptr<FirestoreLayer> m_firestore;
    std::shared_ptr<PushNotificationsLayer> m_pushNotificationsLayer;
};

} // namespace core
