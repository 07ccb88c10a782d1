/*
 * Accepts a version only when json::wholeNumber reads the value as exactly 1; any other result
 * gives nothing.
 */
#include "core/SubscriptionVersion.h"

#include "core/JsonReading.h"

namespace core {

std::optional<SubscriptionVersion> decodeSubscriptionVersion(const QJsonValue& value)
{
    if (json::wholeNumber(value) == 1)
        return SubscriptionVersion::v1;
    return std::nullopt;
}

} // namespace core
