#pragma once

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>

namespace samplebackend {

// The push gateway: hands each app installation a registration token (the same one on every
// registration until it is rotated) and keeps the messages sent to a token until the client
// polls for them. Thread-safe.
class PushGateway {
public:
    // The installation's token, made on its first registration.
    QString registerInstallation(const QString& installationId);

    // Queues a message for `token` ({"id", "notification": {"title", "body"}, "data"}); returns
    // its id, or nothing for an unknown token.
    std::optional<QString> send(const QString& token, const QJsonObject& notification, const QJsonObject& data);

    // The messages for `token` after message `after` (earlier ones are dropped as received),
    // waiting up to `wait` for one to arrive or until `stopping` says so. Nothing for an unknown token.
    std::optional<QJsonArray> poll(const QString& token, const QString& after, std::chrono::milliseconds wait,
                                   const std::function<bool()>& stopping);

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

    std::mutex m_mutex;
    std::condition_variable m_arrived;
    QHash<QString, QString> m_tokenByInstallation;
    QHash<QString, Mailbox> m_mailboxes; // by token
};

} // namespace samplebackend
