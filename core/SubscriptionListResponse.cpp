/*
 * Decodes the subscription list reply. When the list or the message has the wrong shape, it fails
 * with one fixed format error in its own domain, code 1.
 */
#include "core/SubscriptionListResponse.h"

#include "core/SubscriptionJsonReading.h"

#include <QCoreApplication>
#include <QJsonObject>

namespace core {

using namespace subscriptionjson;

base::Result<SubscriptionListResponse> SubscriptionListResponse::decode(const QJsonObject& object)
{
    const auto subscriptions = listOf<Subscription>(object.value(QLatin1String("subscriptions")));
    const QJsonValue message = object.value(QLatin1String("message"));
    const bool messageReadable = message.isUndefined() || message.isNull() || message.isString();
    if (!subscriptions || !messageReadable)
        return base::failure(base::Error(kDecodingErrorDomain, 1,
                                         QCoreApplication::translate("Yestermap", "The data couldn't be read because it isn't in the correct format.")));
    SubscriptionListResponse response;
    response.subscriptions = *subscriptions;
    // A null or missing message leaves the field empty; only a text is kept.
    if (message.isString())
        response.message = message.toString();
    return response;
}

} // namespace core
