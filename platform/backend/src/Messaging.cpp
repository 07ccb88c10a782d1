#include "backend/Messaging.h"

#include "DefaultInstance.h"
#include "Endpoint.h"
#include "backend/Errors.h"
#include "dispatch/MainQueue.h"
#include "http/Session.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QSaveFile>
#include <QStandardPaths>
#include <QUuid>

#include <algorithm>

namespace backend {

namespace {

http::SessionConfiguration sessionConfiguration(std::chrono::seconds pollWait)
{
    http::SessionConfiguration configuration;
    configuration.requestTimeout = std::chrono::milliseconds(pollWait) + std::chrono::seconds(30);
    configuration.cachePolicy = http::CachePolicy::ReloadIgnoringLocalCacheData;
    return configuration;
}

QString readOrCreateInstallationId(const QString& fileName)
{
    QFile file(fileName);
    if (file.open(QIODevice::ReadOnly)) {
        const QString stored = QString::fromLatin1(file.readAll()).trimmed();
        if (!QUuid::fromString(stored).isNull())
            return stored;
    }
    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    QDir().mkpath(QFileInfo(fileName).absolutePath());
    QSaveFile out(fileName);
    if (out.open(QIODevice::WriteOnly)) {
        out.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        out.write(id.toLatin1());
        out.commit();
    }
    return id;
}

} // namespace

Messaging::Messaging(std::shared_ptr<App> app)
    : Messaging(std::move(app), Configuration{})
{
}

Messaging::Messaging(std::shared_ptr<App> app, Configuration configuration)
    : app_(std::move(app)), configuration_(std::move(configuration)), retryDelay_(configuration_.firstRetryDelay)
{
}

Messaging::~Messaging() = default;

std::shared_ptr<Messaging> Messaging::messaging()
{
    return detail::defaultInstance<Messaging>([](const std::shared_ptr<App>& app) { return std::make_shared<Messaging>(app); });
}

void Messaging::setDelegate(std::weak_ptr<MessagingDelegate> delegate)
{
    delegate_ = std::move(delegate);
    if (!token_)
        return;
    dispatch::MainQueue::async([weak = weak_from_this(), token = *token_] {
        auto self = weak.lock();
        if (!self || self->token_ != token)
            return;
        if (auto current = self->delegate_.lock())
            current->messagingDidReceiveRegistrationToken(token);
    });
}

void Messaging::registerForRemoteNotifications()
{
    if (started_)
        return;
    started_ = true;
    session_ = std::make_unique<http::Session>(sessionConfiguration(configuration_.pollWait));
    registerInstallation();
}

QString Messaging::installationId()
{
    if (installationId_.isEmpty()) {
        QString fileName = configuration_.installationIdFile;
        if (fileName.isEmpty())
            fileName = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/push/installation-id");
        installationId_ = readOrCreateInstallationId(fileName);
    }
    return installationId_;
}

void Messaging::registerInstallation()
{
    const QString project = app_ ? app_->options().projectId : QString();
    const auto url = detail::endpoint(app_, kMessagingErrorDomain,
                                      {QStringLiteral("push"), QStringLiteral("v1"), QStringLiteral("projects"), project,
                                       QStringLiteral("registrations")});
    if (!url)
        return; // not configured or no secure address: nothing to retry
    const QJsonObject body{{QLatin1String("appId"), app_->options().appId},
                           {QLatin1String("senderId"), app_->options().senderId},
                           {QLatin1String("installationId"), installationId()}};
    session_->send(detail::jsonPost(*url, body, app_->options().apiKey), [weak = weak_from_this()](base::Result<http::Response> reply) {
        auto self = weak.lock();
        if (!self)
            return;
        const auto object = reply ? detail::jsonObject(reply->data) : std::nullopt;
        const QString token = object ? object->value(QLatin1String("token")).toString() : QString();
        if (!reply || reply->statusCode != 200 || token.isEmpty())
            return self->retry(&Messaging::registerInstallation);
        self->retryDelay_ = self->configuration_.firstRetryDelay;
        self->setToken(token);
        self->poll();
    });
}

void Messaging::setToken(const QString& token)
{
    if (token_ == token)
        return;
    if (token_)
        lastMessageId_.clear(); // a new token starts a new message sequence
    token_ = token;
    if (auto delegate = delegate_.lock())
        delegate->messagingDidReceiveRegistrationToken(token_);
}

void Messaging::poll()
{
    const QString project = app_->options().projectId;
    const auto url = detail::endpoint(app_, kMessagingErrorDomain,
                                      {QStringLiteral("push"), QStringLiteral("v1"), QStringLiteral("projects"), project,
                                       QStringLiteral("messages:poll")});
    if (!url || !token_)
        return;
    const QJsonObject body{{QLatin1String("token"), *token_},
                           {QLatin1String("after"), lastMessageId_},
                           {QLatin1String("waitSeconds"), double(configuration_.pollWait.count())}};
    session_->send(detail::jsonPost(*url, body, app_->options().apiKey), [weak = weak_from_this()](base::Result<http::Response> reply) {
        auto self = weak.lock();
        if (!self)
            return;
        if (reply && reply->statusCode == 404) {
            // The gateway no longer knows the token: register again for a new one.
            return self->registerInstallation();
        }
        const auto object = (reply && reply->statusCode == 200) ? detail::jsonObject(reply->data) : std::nullopt;
        if (!object)
            return self->retry(&Messaging::poll);
        self->retryDelay_ = self->configuration_.firstRetryDelay;
        self->deliver(object->value(QLatin1String("messages")));
        self->poll();
    });
}

void Messaging::deliver(const QJsonValue& messages)
{
    for (const QJsonValue& element : messages.toArray()) {
        if (!element.isObject())
            continue;
        const QJsonObject object = element.toObject();
        RemoteMessage message;
        message.messageID = object.value(QLatin1String("id")).toString();
        const QJsonObject notification = object.value(QLatin1String("notification")).toObject();
        message.title = notification.value(QLatin1String("title")).toString();
        message.body = notification.value(QLatin1String("body")).toString();
        message.data = object.value(QLatin1String("data")).toObject().toVariantMap();
        if (!message.messageID.isEmpty())
            lastMessageId_ = message.messageID;
        if (auto delegate = delegate_.lock())
            delegate->messagingDidReceiveMessage(message);
    }
}

void Messaging::retry(void (Messaging::*step)())
{
    const auto delay = retryDelay_;
    retryDelay_ = std::min(retryDelay_ * 2, configuration_.maximumRetryDelay);
    dispatch::MainQueue::asyncAfter(delay, [weak = weak_from_this(), step] {
        if (auto self = weak.lock())
            (self.get()->*step)();
    });
}

} // namespace backend
