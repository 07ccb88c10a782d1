#pragma once

#include <QJsonValue>

#include <optional>

namespace core {

// The format version of a subscription; 1 is the only one.
enum class SubscriptionVersion { v1 = 1 };

// A JSON whole number that names a known version; nothing otherwise.
std::optional<SubscriptionVersion> decodeSubscriptionVersion(const QJsonValue& value);

} // namespace core
