#pragma once

#include "notifications/Notification.h"

#include <QObject>

#include <functional>
#include <optional>

namespace notifications {

// The freedesktop notification service on the session bus: shows notifications with a
// default action and reports invoked actions and closed notifications by id.
class DesktopNotifier : public QObject {
    Q_OBJECT
public:
    using ActionHandler = std::function<void(quint32 id, const QString& actionKey)>;
    using ClosedHandler = std::function<void(quint32 id)>;

    DesktopNotifier(ActionHandler onAction, ClosedHandler onClosed);

    // Asks the service to show `notification`; `done` receives the service's id for it, or
    // nothing when there is no bus or no service (on the main thread, after this call returns).
    void notify(const Notification& notification, bool withSound, std::function<void(std::optional<quint32>)> done);

private slots:
    void onActionInvoked(quint32 id, const QString& actionKey);
    void onNotificationClosed(quint32 id, quint32 reason);

private:
    ActionHandler m_onAction;
    ClosedHandler m_onClosed;
    bool m_connected = false;
};

} // namespace notifications
