#pragma once

#include "base/Result.h"
#include "core/Subscription.h"

#include <QJsonObject>

namespace core {

// The reply of "getSubscriptionsByToken" and "deleteSubscriptionAndRequest".
struct SubscriptionListResponse {
    QList<Subscription> subscriptions;
    std::optional<QString> message;

    // "subscriptions" is required and every element must decode; "message", when present and
    // not null, must be a text. Any failure fails the whole reply.
    static base::Result<SubscriptionListResponse> decode(const QJsonObject& object);

    static inline const QString kDecodingErrorDomain = QStringLiteral("SubscriptionListResponse.DecodingError");
};

} // namespace core
