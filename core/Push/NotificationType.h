#pragma once

#include <QString>

#include <optional>

namespace core {

// The kinds of push notification the system handles, by their "notificationType" text.
enum class NotificationType {
    newPhotos, // "new_photos_subscription"
};

QString rawValue(NotificationType type);
// The type of a "notificationType" text; nothing for any other text.
std::optional<NotificationType> notificationType(const QString& text);

} // namespace core
