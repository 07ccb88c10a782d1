/*
 * Registers this object on the given bus connection under the desktop notifications name and path.
 * Each Notify call is appended to calls and answered with its position in that list, counting from
 * 1, which serves as the notification id. Tests emit ActionInvoked and NotificationClosed to play
 * the service's side. publish must succeed before clients can reach the object, and withdraw
 * releases the name and the path.
 */
#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QStringList>
#include <QVariantMap>

// Stands in for a desktop notification service: records Notify calls and can invoke actions.
class FakeNotificationServer : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    struct Call {
        QString appName;
        QString summary;
        QString body;
        QStringList actions;
        QVariantMap hints;
    };

    explicit FakeNotificationServer(QDBusConnection connection)
        : m_connection(std::move(connection))
    {
    }

    bool publish()
    {
        return m_connection.registerObject(QStringLiteral("/org/freedesktop/Notifications"), this,
                                          QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals)
            && m_connection.registerService(QStringLiteral("org.freedesktop.Notifications"));
    }

    void withdraw()
    {
        m_connection.unregisterService(QStringLiteral("org.freedesktop.Notifications"));
        m_connection.unregisterObject(QStringLiteral("/org/freedesktop/Notifications"));
    }

    QList<Call> calls;

public slots:
    // The unnamed parameters are the replaced id, the icon and the timeout, which are ignored.
    quint32 Notify(const QString& appName, quint32, const QString&, const QString& summary, const QString& body,
                   const QStringList& actions, const QVariantMap& hints, qint32)
    {
        calls.append({appName, summary, body, actions, hints});
        return quint32(calls.size());
    }

signals:
    void ActionInvoked(quint32 id, const QString& actionKey);
    void NotificationClosed(quint32 id, quint32 reason);

private:
    QDBusConnection m_connection;
};
