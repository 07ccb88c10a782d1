/*
 * Sends notifications to the desktop notification service over the session D-Bus and passes its
 * ActionInvoked and NotificationClosed signals to the two handlers given at construction. notify
 * reports through done the id the server assigned, or nullopt when the bus or the ActionInvoked
 * subscription is unavailable or the call fails. done never runs inside notify: it runs on a later
 * main-queue turn or when the D-Bus reply arrives.
 */
#include "DesktopNotifier.h"

#include "dispatch/MainQueue.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QPointer>

namespace notifications {

namespace {

const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
const QString kInterface = QStringLiteral("org.freedesktop.Notifications");

} // namespace

DesktopNotifier::DesktopNotifier(ActionHandler onAction, ClosedHandler onClosed)
    : m_onAction(std::move(onAction)), m_onClosed(std::move(onClosed))
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    // Only the ActionInvoked subscription decides m_connected, and notify refuses to send without
    // it.
    m_connected = bus.connect(kService, kPath, kInterface, QStringLiteral("ActionInvoked"), this,
                             SLOT(onActionInvoked(quint32, QString)));
    bus.connect(kService, kPath, kInterface, QStringLiteral("NotificationClosed"), this,
                SLOT(onNotificationClosed(quint32, quint32)));
}

void DesktopNotifier::notify(const Notification& notification, bool withSound,
                             std::function<void(std::optional<quint32>)> done)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || !m_connected) {
        // Failure is reported asynchronously too, like the success path.
        dispatch::MainQueue::async([done = std::move(done)] { done(std::nullopt); });
        return;
    }
    QVariantMap hints;
    // Requests a named sound, or asks the server to stay silent, through standard hints.
    if (withSound)
        hints.insert(QStringLiteral("sound-name"), QStringLiteral("message-new-instant"));
    else
        hints.insert(QStringLiteral("suppress-sound"), true);
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("Notify"));
    // The arguments follow the order of Notify's signature; the action list is key/label pairs, so
    // "default" is the key that ActionInvoked reports back when the notification is opened.
    call << QCoreApplication::applicationName() // app_name
         << quint32(0)                          // replaces_id
         << QString()                           // app_icon
         << notification.title                  // summary
         << notification.body                   // body
         << QStringList{QStringLiteral("default"), QCoreApplication::translate("notifications", "Open")}
         << hints
         << qint32(-1); // the server's default expiry
    // The watcher is a child of this notifier, so a reply that is still pending is dropped if the
    // notifier is destroyed.
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [done = std::move(done)](QDBusPendingCallWatcher* finished) {
        QDBusPendingReply<quint32> reply = *finished;
        // deleteLater is used because the watcher is still inside its own finished signal.
        finished->deleteLater();
        if (reply.isError())
            done(std::nullopt);
        else
            done(reply.value());
    });
}

void DesktopNotifier::onActionInvoked(quint32 id, const QString& actionKey)
{
    m_onAction(id, actionKey);
}

void DesktopNotifier::onNotificationClosed(quint32 id, quint32)
{
    // The close reason in the second argument is ignored.
    m_onClosed(id);
}

} // namespace notifications
