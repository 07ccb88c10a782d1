#pragma once

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>

#include <functional>
#include <map>
#include <mutex>
#include <optional>

namespace samplebackend {

// The push gateway: hands each app installation a registration token (the same one on every
// registration until it is rotated) and keeps the messages sent to a token until the client
// polls for them. A poll that finds nothing waits without a thread. Thread-safe.
class PushGateway {
public:
    // The installation's token, made on its first registration.
    QString registerInstallation(const QString& installationId);

    // Queues a message for `token` ({"id", "notification": {"title", "body"}, "data"}); returns
    // its id, or nothing for an unknown token.
    std::optional<QString> send(const QString& token, const QJsonObject& notification, const QJsonObject& data);

    using Delivery = std::function<void(std::optional<QJsonArray> messages)>;

    // Hands `deliver` the messages for `token` after message `after` (earlier ones are dropped
    // as received) once there are any: at once when some are waiting, else on the thread that
    // sends the next one. Nothing for an unknown token, also when the token is rotated while
    // the poll waits. Returns the waiting poll's ticket for endPoll(), 0 when delivered at once.
    quint64 poll(const QString& token, const QString& after, Delivery deliver);
    // Forgets a waiting poll (its wait is over) without delivering; a delivered one is ignored.
    void endPoll(quint64 ticket);

    // Gives the installation holding `token` a new token; the old one becomes unknown. Returns
    // the new token, or nothing for an unknown token.
    std::optional<QString> rotate(const QString& token);

private:
    struct Mailbox {
        QString installationId;
        qint64 nextId = 1;
        QList<QJsonObject> messages;
    };

    static QString newToken();

    struct WaitingPoll {
        QString token;
        qint64 after = 0;
        Delivery deliver;
    };

    static QJsonArray messagesAfter(const Mailbox& box, qint64 after);
    // Takes the waiting polls of `token` out, to deliver them outside the lock.
    QList<WaitingPoll> takeWaitingPolls(const QString& token);

    std::mutex m_mutex;
    quint64 m_nextTicket = 1;
    std::map<quint64, WaitingPoll> m_waitingPolls; // by ticket
    QHash<QString, QString> m_tokenByInstallation;
    QHash<QString, Mailbox> m_mailboxes; // by token
};

} // namespace samplebackend
