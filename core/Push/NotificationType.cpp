/*
 * Maps the notification type to its wire text and back; the reverse lookup compares against
 * rawValue, so the two directions cannot disagree.
 */
#include "core/Push/NotificationType.h"

namespace core {

QString rawValue(NotificationType type)
{
    switch (type) {
    case NotificationType::newPhotos:
        return QStringLiteral("new_photos_subscription");
    }
    return {};
}

std::optional<NotificationType> notificationType(const QString& text)
{
    if (text == rawValue(NotificationType::newPhotos))
        return NotificationType::newPhotos;
    return std::nullopt;
}

} // namespace core
