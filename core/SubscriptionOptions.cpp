/*
 * Decodes a subscription's request options. toObject gives an empty object for a non-object, so
 * the reads run harmlessly and the isObject check still rejects it.
 */
#include "core/SubscriptionOptions.h"

#include "core/SubscriptionJsonReading.h"

#include <QJsonObject>

namespace core {

using namespace subscriptionjson;

std::optional<SubscriptionOptions> SubscriptionOptions::decode(const QJsonValue& value)
{
    const QJsonObject object = value.toObject();
    const auto method = requiredText(object, "method");
    const auto params = requiredText(object, "params");
    if (!value.isObject() || !method || !params)
        return std::nullopt;
    return SubscriptionOptions{*method, *params};
}

} // namespace core
