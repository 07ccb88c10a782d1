#pragma once

#include "base/Result.h"
#include "core/FirestoreLayer.h"
#include "core/Push/PushNotificationsLayer.h"
#include "core/Subscription.h"

#include <QList>
#include <QString>

#include <functional>
#include <memory>

namespace core {

// Creates, lists and deletes this device's map-area subscriptions.
class SubscriptionsLayer {
public:
    using Initializer = std::function<std::shared_ptr<SubscriptionsLayer>(
        std::shared_ptr<FirestoreLayer> firestore, std::shared_ptr<PushNotificationsLayer> pushNotificationsLayer)>;
    using Completion = std::function<void(base::Result<void>)>;
    using ListCompletion = std::function<void(base::Result<QList<Subscription>>)>;

    virtual ~SubscriptionsLayer() = default;

    // Writes a subscription document for the box (north-east and south-west corners, degrees)
    // and years. Without a push token the completion has already run with `missingToken` when
    // this returns; otherwise it runs once, later.
    virtual void subscribe(const QString& title, int fromYear, int toYear, double maxLat, double maxLng, double minLat,
                           double minLng, double zoom, Completion completion) = 0;
    // This device's subscriptions.
    virtual void fetchSubscriptions(ListCompletion completion) = 0;
    // Deletes `subscription`; success carries the device's remaining subscriptions as the reply lists them.
    virtual void deleteSubscription(const Subscription& subscription, ListCompletion completion) = 0;
};

} // namespace core
