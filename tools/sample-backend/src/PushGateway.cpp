/*
 * Keeps in-memory push mailboxes keyed by random tokens. registerInstallation gives each
 * installation one token and mailbox; send appends a message with the next id and answers the long
 * polls parked on that token; poll drops messages the client acknowledged through `after` and
 * either answers at once or parks its callback under a ticket that endPoll removes. rotate moves
 * an installation to a fresh token with an empty mailbox and answers the old token's parked polls
 * with nullopt. Shared maps are touched under m_mutex, and delivery callbacks run after it is
 * released.
 */
#include "samplebackend/PushGateway.h"

#include <QRandomGenerator>

namespace samplebackend {

QString PushGateway::newToken()
{
    QByteArray bytes(32, Qt::Uninitialized);
    // 32 bytes filled as eight 32-bit words; unpadded URL-safe base64 turns them into 43
    // characters.
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(bytes.data()), bytes.size() / 4);
    return QString::fromLatin1(bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

QString PushGateway::registerInstallation(const QString& installationId)
{
    std::lock_guard lock(m_mutex);
    const auto known = m_tokenByInstallation.constFind(installationId);
    // Registering an installation again returns its current token rather than opening a second
    // mailbox.
    if (known != m_tokenByInstallation.constEnd())
        return *known;
    const QString token = newToken();
    m_tokenByInstallation.insert(installationId, token);
    m_mailboxes.insert(token, Mailbox{installationId, 1, {}});
    return token;
}

std::optional<QString> PushGateway::send(const QString& token, const QJsonObject& notification, const QJsonObject& data)
{
    QString id;
    QList<std::pair<Delivery, QJsonArray>> deliveries;
    {
        std::lock_guard lock(m_mutex);
        const auto box = m_mailboxes.find(token);
        if (box == m_mailboxes.end())
            return std::nullopt;
        // Ids are decimal strings counting from 1; poll and messagesAfter compare them as numbers.
        id = QString::number(box->nextId++);
        box->messages.append(QJsonObject{{"id", id}, {"notification", notification}, {"data", data}});
        // Each poll parked on this token is removed and answered with the messages newer than its
        // own `after`.
        for (WaitingPoll& poll : takeWaitingPolls(token))
            deliveries.append({std::move(poll.deliver), messagesAfter(*box, poll.after)});
    }
    // Callbacks run after the lock is released, so their work does not hold m_mutex.
    for (auto& [deliver, messages] : deliveries)
        deliver(std::move(messages));
    return id;
}

quint64 PushGateway::poll(const QString& token, const QString& after, Delivery deliver)
{
    // An empty or non-numeric `after` reads as 0, so the poll sees every message because ids start
    // at 1.
    const qint64 afterId = after.toLongLong();
    std::optional<QJsonArray> messages;
    {
        std::lock_guard lock(m_mutex);
        const auto box = m_mailboxes.find(token);
        if (box != m_mailboxes.end()) {
            // Messages up to `after` are deleted for good: asking for newer ones acknowledges
            // them. Example: ids 1, 2, 3 with after "2" leave only 3.
            box->messages.removeIf([&](const QJsonObject& m) { return m.value("id").toString().toLongLong() <= afterId; });
            if (box->messages.isEmpty()) {
                const quint64 ticket = m_nextTicket++;
                // No news: the callback waits until send or rotate answers it or endPoll drops it,
                // identified by this ticket.
                m_waitingPolls.emplace(ticket, WaitingPoll{token, afterId, std::move(deliver)});
                return ticket;
            }
            messages = messagesAfter(*box, afterId);
        }
    }
    // An unknown token is answered with nullopt, a known one with its non-empty array; no ticket
    // is issued in either case.
    deliver(std::move(messages));
    return 0;
}

void PushGateway::endPoll(quint64 ticket)
{
    std::lock_guard lock(m_mutex);
    // A ticket already taken by send or rotate is no longer stored, so erasing it does nothing.
    m_waitingPolls.erase(ticket);
}

QJsonArray PushGateway::messagesAfter(const Mailbox& box, qint64 after)
{
    QJsonArray messages;
    for (const QJsonObject& message : box.messages) {
        if (message.value("id").toString().toLongLong() > after)
            messages.append(message);
    }
    return messages;
}

QList<PushGateway::WaitingPoll> PushGateway::takeWaitingPolls(const QString& token)
{
    QList<WaitingPoll> taken;
    for (auto poll = m_waitingPolls.begin(); poll != m_waitingPolls.end();) {
        if (poll->second.token == token) {
            taken.append(std::move(poll->second));
            poll = m_waitingPolls.erase(poll);
        } else {
            ++poll;
        }
    }
    return taken;
}

std::optional<QString> PushGateway::rotate(const QString& token)
{
    QString fresh;
    QList<WaitingPoll> waiting;
    {
        std::lock_guard lock(m_mutex);
        const auto box = m_mailboxes.constFind(token);
        if (box == m_mailboxes.constEnd())
            return std::nullopt;
        // Copied before the erase, which leaves box pointing at a removed entry.
        Mailbox moved = *box;
        m_mailboxes.erase(box);
        fresh = newToken();
        moved.messages.clear();
        moved.nextId = 1;
        // Overwrites the installation's old token, so registerInstallation returns the fresh one
        // from now on.
        m_tokenByInstallation.insert(moved.installationId, fresh);
        m_mailboxes.insert(fresh, moved);
        waiting = takeWaitingPolls(token);
    }
    // The old token is unknown now.
    for (WaitingPoll& poll : waiting)
        poll.deliver(std::nullopt);
    return fresh;
}

} // namespace samplebackend
