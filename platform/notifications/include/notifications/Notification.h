#pragma once

#include <QString>
#include <QVariantMap>

namespace notifications {

// One notification: what the user reads and the payload that travels with it.
struct Notification {
    QString identifier;
    QString title;
    QString body;
    QVariantMap userInfo;
};

// The user's answer to a shown notification.
struct NotificationResponse {
    Notification notification;
    QString actionIdentifier; // defaultActionIdentifier() for a tap on the notification itself
};

inline QString defaultActionIdentifier()
{
    return QStringLiteral("default");
}

} // namespace notifications
