/*
 * Registers this installation with a push gateway for a token, then long-polls the gateway for
 * messages, reporting tokens, messages and failures to a weakly held delegate.
 * registerForRemoteNotifications() starts the chain once; registerInstallation() posts the app id,
 * sender id and installation id, and on a token calls setToken() and schedules poll(). onPolled()
 * delivers messages and schedules the next poll, pauses with a growing randomized backoff on
 * failure or an early empty reply, and goes back to registration on a 404. Every step is scheduled
 * through later(), which holds only a weak pointer, so a destroyed Messaging ends the chain.
 */
#include "backend/Messaging.h"

#include "DefaultInstance.h"
#include "Endpoint.h"
#include "backend/Errors.h"
#include "base/PrivateFiles.h"
#include "dispatch/MainQueue.h"
#include "dispatch/ThreadChecks.h"
#include "http/Session.h"
#include "reactive/MainScheduler.h"

#include <QCoreApplication>
#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QSaveFile>
#include <QStandardPaths>
#include <QUuid>

#include <algorithm>
#include <utility>

namespace backend {

namespace {

// Beyond the time the gateway may hold a poll open, what a call may take.
constexpr std::chrono::seconds kCallMargin{30};

// An empty reply counts as held when it took this share of the poll's hold time at least (the
// rest allows for clocks and rounding on either side).
constexpr double kHeldShare = 0.9;

// Returns the stored id when the file holds a valid UUID; otherwise it makes a new one and writes
// it owner-only through QSaveFile, which replaces the file only on commit. The new id is returned
// even when writing fails, so it then lasts only for this process through m_installationId.
QString readOrCreateInstallationId(const QString& fileName)
{
    QFile file(fileName);
    if (file.open(QIODevice::ReadOnly)) {
        const QString stored = QString::fromLatin1(file.readAll()).trimmed();
        if (!QUuid::fromString(stored).isNull())
            return stored;
    }
    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    base::makePrivateFolder(QFileInfo(fileName).absolutePath());
    QSaveFile out(fileName);
    if (out.open(QIODevice::WriteOnly)) {
        out.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        out.write(id.toLatin1());
        out.commit();
    }
    return id;
}

// The address as it may be written to a log: no user, query or fragment.
QString loggable(const QUrl& url)
{
    return url.adjusted(QUrl::RemoveUserInfo | QUrl::RemoveQuery | QUrl::RemoveFragment).toString();
}

// `text` ending in a full stop, so that another sentence may follow it.
QString asSentence(const QString& text)
{
    return text.endsWith(u'.') ? text : text + u'.';
}

// Why a registration reply gave no token; the gateway's text without the call's `secrets`.
QString failureReason(const base::Result<http::Response>& reply, const detail::CallSecrets& secrets)
{
    // Three cases: a transport error, a status other than 200 with the gateway's error text, or a
    // 200 reply that carried no usable token.
    if (!reply)
        return reply.error().localizedDescription();
    if (reply->statusCode != 200)
        return QCoreApplication::translate("backend", "%1 (HTTP status %2)")
            .arg(detail::replyError(kMessagingErrorDomain, *reply, secrets).localizedDescription())
            .arg(reply->statusCode);
    return QCoreApplication::translate("backend", "The answer holds no token.");
}

} // namespace

Messaging::Messaging(std::shared_ptr<App> app)
    : Messaging(std::move(app), Configuration{})
{
}

// The backoff starts at firstRetryDelay. A missing scheduler or clock is filled with the main
// scheduler or the steady clock, so a Configuration may leave either empty.
Messaging::Messaging(std::shared_ptr<App> app, Configuration configuration)
    : m_app(std::move(app)), m_configuration(std::move(configuration)), m_backoff(m_configuration.firstRetryDelay)
{
    if (!m_configuration.scheduler)
        m_configuration.scheduler = rx::MainScheduler::instance();
    if (!m_configuration.clock)
        m_configuration.clock = [] { return std::chrono::steady_clock::now(); };
}

Messaging::~Messaging() = default;

std::shared_ptr<Messaging> Messaging::messaging()
{
    return detail::defaultInstance<Messaging>([](const std::shared_ptr<App>& app) { return std::make_shared<Messaging>(app); });
}

// A delegate set after a token arrived still hears of it, asynchronously, once the current call
// has returned.
void Messaging::setDelegate(std::weak_ptr<MessagingDelegate> delegate)
{
    YM_ASSERT_MAIN_THREAD();
    m_delegate = std::move(delegate);
    if (!m_token)
        return;
    dispatch::MainQueue::async([weak = weak_from_this(), token = *m_token] {
        auto self = weak.lock();
        // When the token changed in between, setToken() has already announced the newer one, so
        // the stale one is not sent.
        if (!self || self->m_token != token)
            return;
        if (auto current = self->m_delegate.lock())
            current->messagingDidReceiveRegistrationToken(token);
    });
}

void Messaging::registerForRemoteNotifications()
{
    YM_ASSERT_MAIN_THREAD();
    // Repeated calls do nothing. The session's deadline is pollWait plus 30 s, so a poll the
    // gateway holds for its full wait does not time out.
    if (m_started)
        return;
    m_started = true;
    m_session = std::make_unique<http::Session>(detail::sessionConfiguration(m_configuration.pollWait + kCallMargin));
    registerInstallation();
}

QString Messaging::installationId()
{
    // The id is read or created on first use and cached; with no file configured it lives under
    // the app data location.
    if (m_installationId.isEmpty()) {
        QString fileName = m_configuration.installationIdFile;
        if (fileName.isEmpty())
            fileName = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/push/installation-id");
        m_installationId = readOrCreateInstallationId(fileName);
    }
    return m_installationId;
}

base::Result<QUrl> Messaging::gatewayEndpoint(const QString& method) const
{
    // With no app, detail::endpoint is still called with empty arguments, so its Result is
    // returned without touching m_app.
    if (!m_app)
        return detail::endpoint(m_app, {}, kMessagingErrorDomain, {});
    return detail::endpoint(m_app, m_app->options().pushGatewayUrl, kMessagingErrorDomain,
                            {QStringLiteral("v1"), QStringLiteral("projects"), m_app->options().projectId, method});
}

void Messaging::registerInstallation()
{
    const auto url = gatewayEndpoint(QStringLiteral("registrations"));
    // A missing endpoint is reported with willRetry false and nothing is scheduled, so the chain
    // stops there.
    if (!url)
        return registrationFailed(url.error().localizedDescription(), false);
    const QJsonObject body{{QLatin1String("appId"), m_app->options().appId},
                           {QLatin1String("senderId"), m_app->options().senderId},
                           {QLatin1String("installationId"), installationId()}};
    m_session->send(detail::jsonPost(*url, body, m_app->options().apiKey),
                    [weak = weak_from_this(), secrets = detail::callSecrets(m_app, body)](base::Result<http::Response> reply) {
        auto self = weak.lock();
        if (!self)
            return;
        // The token stays empty on a transport error, a body that is not an object, or a "token"
        // that is missing or not a string.
        const auto object = reply ? detail::jsonObject(reply->data) : std::nullopt;
        const QString token = object ? object->value(QLatin1String("token")).toString() : QString();
        if (!reply || reply->statusCode != 200 || token.isEmpty()) {
            self->registrationFailed(failureReason(reply, secrets), true);
            return self->pauseThen(&Messaging::registerInstallation);
        }
        // The recovery is logged only after a logged failure; std::exchange also resets the flag
        // so that the next failure is logged again.
        if (std::exchange(self->m_registrationFailing, false))
            qWarning().noquote() << "push: registered with the push gateway" << loggable(self->m_app->options().pushGatewayUrl);
        // Only a good poll ends the pauses: a gateway that forgets every token it hands out
        // keeps the client pausing.
        self->setToken(token);
        self->next(&Messaging::poll);
    });
}

void Messaging::registrationFailed(const QString& reason, bool willRetry)
{
    // Only the first failure of a run is logged, while the delegate is told of every failure.
    if (!std::exchange(m_registrationFailing, true)) {
        const QString gateway = m_app ? loggable(m_app->options().pushGatewayUrl) : QString();
        qWarning().noquote() << QStringLiteral("push: could not register with the push gateway %1: %2 %3")
                                    .arg(gateway.isEmpty() ? QStringLiteral("(none configured)") : gateway, asSentence(reason),
                                         willRetry ? QStringLiteral("Retrying with growing pauses; further failures are not logged.")
                                                   : QStringLiteral("Not retried."));
    }
    if (auto delegate = m_delegate.lock())
        delegate->messagingDidFailToRegister(makeError(
            kMessagingErrorDomain, ErrorCode::Unavailable,
            QCoreApplication::translate("backend", "Could not register with the push gateway: %1").arg(asSentence(reason))));
}

void Messaging::setToken(const QString& token)
{
    // The same token again changes nothing: no delegate call, and the message sequence carries on.
    if (m_token == token)
        return;
    if (m_token)
        m_lastMessageId.clear(); // a new token starts a new message sequence
    m_token = token;
    if (auto delegate = m_delegate.lock())
        delegate->messagingDidReceiveRegistrationToken(m_token);
}

void Messaging::poll()
{
    const auto url = gatewayEndpoint(QStringLiteral("messages:poll"));
    // Without an endpoint or a token nothing is sent and no pause is scheduled, so polling ends
    // here.
    if (!url || !m_token)
        return;
    const QJsonObject body{{QLatin1String("token"), *m_token},
                           {QLatin1String("after"), m_lastMessageId},
                           {QLatin1String("waitSeconds"), double(m_configuration.pollWait.count())}};
    // The send time is captured now, so onPolled() can measure how long the gateway held the
    // request.
    m_session->send(detail::jsonPost(*url, body, m_app->options().apiKey),
                    [weak = weak_from_this(), sent = m_configuration.clock()](base::Result<http::Response> reply) {
                        if (auto self = weak.lock())
                            self->onPolled(reply, sent);
                    });
}

void Messaging::onPolled(const base::Result<http::Response>& reply, std::chrono::steady_clock::time_point sent)
{
    // The token is kept and the backoff is not reset, so repeated 404s register again with growing
    // pauses.
    if (reply && reply->statusCode == 404) {
        // The gateway no longer knows the token: register again for a new one, after a pause.
        return pauseThen(&Messaging::registerInstallation);
    }
    // Any other status, or a 200 reply whose body is not an object, is treated as a failed poll
    // and retried after a pause.
    const auto object = (reply && reply->statusCode == 200) ? detail::jsonObject(reply->data) : std::nullopt;
    if (!object)
        return pauseThen(&Messaging::poll);
    const QJsonArray messages = object->value(QLatin1String("messages")).toArray();
    // With pollWait at 30 s the reply counts as held from 27 s on; an empty reply after 5 s is
    // paused like a failure, so a gateway answering at once cannot drive a tight loop.
    const bool heldItsTime = m_configuration.clock() - sent >= m_configuration.pollWait * kHeldShare;
    if (!deliver(messages) || (messages.isEmpty() && !heldItsTime))
        return pauseThen(&Messaging::poll);
    // The backoff is reset here only, after a poll that delivered everything or was held for its
    // time.
    m_backoff = m_configuration.firstRetryDelay;
    next(&Messaging::poll);
}

bool Messaging::deliver(const QJsonArray& messages)
{
    // A negative maximum counts as 0. With 50 messages and a maximum of 20, the first 20 are
    // delivered and false is returned, so the next poll comes after a pause.
    const qsizetype taken = std::min<qsizetype>(messages.size(), std::max(0, m_configuration.maximumMessagesPerReply));
    if (taken < messages.size() && !std::exchange(m_refusalLogged, true))
        qWarning("backend: a push reply held %lld messages; only the first %lld are taken (such replies are not logged again)",
                 qlonglong(messages.size()), qlonglong(taken));
    for (qsizetype i = 0; i < taken; ++i) {
        // Entries that are not objects are skipped but still count toward the taken number.
        if (!messages[i].isObject())
            continue;
        const QJsonObject object = messages[i].toObject();
        RemoteMessage message;
        message.messageID = object.value(QLatin1String("id")).toString();
        const QJsonObject notification = object.value(QLatin1String("notification")).toObject();
        message.title = notification.value(QLatin1String("title")).toString();
        message.body = notification.value(QLatin1String("body")).toString();
        message.data = object.value(QLatin1String("data")).toObject().toVariantMap();
        // An entry without an id leaves the last id as it was; that id is sent as "after" in the
        // next poll.
        if (!message.messageID.isEmpty())
            m_lastMessageId = message.messageID;
        if (auto delegate = m_delegate.lock())
            delegate->messagingDidReceiveMessage(message);
    }
    return taken == messages.size();
}

std::function<void()> Messaging::later(Step step)
{
    // The weak capture means a step scheduled before this Messaging is destroyed does nothing when
    // it runs.
    return [weak = weak_from_this(), step] {
        if (auto self = weak.lock())
            (self.get()->*step)();
    };
}

void Messaging::next(Step step)
{
    m_configuration.scheduler->schedule(later(step));
}

void Messaging::pauseThen(Step step)
{
    // Drawn from the upper half of the span, so that clients paused together spread out while
    // every pause still grows.
    const qint64 span = std::max<qint64>(1, m_backoff.count());
    // With a backoff of 1000 ms, bounded(501) gives 0 to 500, so the pause is 500 to 1000 ms, and
    // the backoff becomes 2000 ms, capped at maximumRetryDelay.
    const auto pause = std::chrono::milliseconds(span - qint64(QRandomGenerator::global()->bounded(span / 2 + 1)));
    m_backoff = std::min(m_backoff * 2, m_configuration.maximumRetryDelay);
    m_configuration.scheduler->scheduleAfter(pause, later(step));
}

} // namespace backend
