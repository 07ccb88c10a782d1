#include "backend/Functions.h"

#include "DefaultInstance.h"
#include "Endpoint.h"
#include "backend/Errors.h"
#include "dispatch/MainQueue.h"
#include "http/Session.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonObject>


namespace backend {

namespace {

const QString kLongType = QStringLiteral("type.googleapis.com/google.protobuf.Int64Value");
const QString kUnsignedLongType = QStringLiteral("type.googleapis.com/google.protobuf.UInt64Value");

// Reply values as plain JSON: the protocol wraps 64-bit integers as {"@type": ..., "value": "123"}.
QJsonValue decodeValue(const QJsonValue& value)
{
    if (value.isArray()) {
        QJsonArray decoded;
        for (const QJsonValue& element : value.toArray())
            decoded.append(decodeValue(element));
        return decoded;
    }
    if (!value.isObject())
        return value;
    const QJsonObject object = value.toObject();
    const QString type = object.value(QLatin1String("@type")).toString();
    if ((type == kLongType || type == kUnsignedLongType) && object.value(QLatin1String("value")).isString()) {
        bool ok = false;
        const double number = object.value(QLatin1String("value")).toString().toDouble(&ok);
        if (ok)
            return number;
    }
    QJsonObject decoded;
    for (auto it = object.constBegin(); it != object.constEnd(); ++it)
        decoded.insert(it.key(), decodeValue(it.value()));
    return decoded;
}

base::Error unexpectedReply()
{
    return makeError(kFunctionsErrorDomain, ErrorCode::Internal,
                     QCoreApplication::translate("Yestermap", "Response is missing data field."));
}

} // namespace

HTTPSCallable::HTTPSCallable(std::shared_ptr<Functions> functions, QString name)
    : functions_(std::move(functions)), name_(std::move(name))
{
}

void HTTPSCallable::call(const QJsonValue& data, Completion completion) const
{
    functions_->call(name_, data, std::move(completion));
}

Functions::Functions(std::shared_ptr<App> app, QString region)
    : app_(std::move(app)), region_(std::move(region))
{
}

Functions::~Functions() = default;

std::shared_ptr<Functions> Functions::functions()
{
    return detail::defaultInstance<Functions>([](const std::shared_ptr<App>& app) { return std::make_shared<Functions>(app, defaultRegion()); });
}

HTTPSCallable Functions::httpsCallable(const QString& name)
{
    return HTTPSCallable(shared_from_this(), name);
}

void Functions::call(const QString& name, const QJsonValue& data, HTTPSCallable::Completion completion)
{
    dispatch::MainQueue::async([self = shared_from_this(), name, data, completion = std::move(completion)] {
        self->send(name, data, completion);
    });
}

void Functions::send(const QString& name, const QJsonValue& data, const HTTPSCallable::Completion& completion)
{
    // The address of a callable: {base}/{project}/{region}/{name}.
    const auto url = detail::endpoint(app_, kFunctionsErrorDomain,
                                      {app_ ? app_->options().projectId : QString(), region_, name});
    if (!url)
        return completion(base::failure(url.error()));
    if (!session_)
        session_ = std::make_unique<http::Session>();
    const QJsonValue payload = data.isUndefined() ? QJsonValue(QJsonValue::Null) : data;
    session_->send(detail::jsonPost(*url, QJsonObject{{QLatin1String("data"), payload}}),
                   [completion](base::Result<http::Response> reply) {
                       if (!reply)
                           return completion(base::failure(reply.error()));
                       const auto body = detail::jsonObject(reply->data);
                       if (reply->statusCode < 200 || reply->statusCode > 299
                           || (body && body->value(QLatin1String("error")).isObject()))
                           return completion(base::failure(detail::replyError(kFunctionsErrorDomain, *reply)));
                       if (!body)
                           return completion(base::failure(unexpectedReply()));
                       QJsonValue result = body->value(QLatin1String("result"));
                       if (result.isUndefined())
                           result = body->value(QLatin1String("data"));
                       if (result.isUndefined())
                           return completion(base::failure(unexpectedReply()));
                       completion(HTTPSCallableResult{decodeValue(result)});
                   });
}

} // namespace backend
