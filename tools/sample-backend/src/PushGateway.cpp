#include "samplebackend/PushGateway.h"

#include <QRandomGenerator>

namespace samplebackend {

QString PushGateway::newToken()
{
    QByteArray bytes(32, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(bytes.data()), bytes.size() / 4);
    return QString::fromLatin1(bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

QString PushGateway::registerInstallation(const QString& installationId)
{
    std::lock_guard lock(m_mutex);
    const auto known = m_tokenByInstallation.constFind(installationId);
    if (known != m_tokenByInstallation.constEnd())
        return *known;
    const QString token = newToken();
    m_tokenByInstallation.insert(installationId, token);
    m_mailboxes.insert(token, Mailbox{installationId, 1, {}});
    return token;
}

std::optional<QString> PushGateway::send(const QString& token, const QJsonObject& notification, const QJsonObject& data)
{
    std::lock_guard lock(m_mutex);
    const auto box = m_mailboxes.find(token);
    if (box == m_mailboxes.end())
        return std::nullopt;
    const QString id = QString::number(box->nextId++);
    box->messages.append(QJsonObject{{"id", id}, {"notification", notification}, {"data", data}});
    m_arrived.notify_all();
    return id;
}

std::optional<QJsonArray> PushGateway::poll(const QString& token, const QString& after, std::chrono::milliseconds wait,
                                            const std::function<bool()>& stopping)
{
    const auto deadline = std::chrono::steady_clock::now() + wait;
    const qint64 afterId = after.toLongLong();
    std::unique_lock lock(m_mutex);
    while (true) {
        const auto box = m_mailboxes.find(token);
        if (box == m_mailboxes.end())
            return std::nullopt;
        box->messages.removeIf([&](const QJsonObject& m) { return m.value("id").toString().toLongLong() <= afterId; });
        if (!box->messages.isEmpty() || std::chrono::steady_clock::now() >= deadline || stopping()) {
            QJsonArray messages;
            for (const QJsonObject& message : box->messages)
                messages.append(message);
            return messages;
        }
        // Short slices, so a stopping server is noticed soon.
        m_arrived.wait_for(lock, std::min<std::chrono::steady_clock::duration>(std::chrono::milliseconds(200),
                                                                             deadline - std::chrono::steady_clock::now()));
    }
}

std::optional<QString> PushGateway::rotate(const QString& token)
{
    std::lock_guard lock(m_mutex);
    const auto box = m_mailboxes.constFind(token);
    if (box == m_mailboxes.constEnd())
        return std::nullopt;
    Mailbox moved = *box;
    m_mailboxes.erase(box);
    const QString fresh = newToken();
    moved.messages.clear();
    moved.nextId = 1;
    m_tokenByInstallation.insert(moved.installationId, fresh);
    m_mailboxes.insert(fresh, moved);
    m_arrived.notify_all();
    return fresh;
}

} // namespace samplebackend
