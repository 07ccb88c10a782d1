/*
 * Calls a named server function over HTTPS and hands back its result. An HTTPSCallable holds a
 * shared Functions and the function's name, and call() moves the work to the main queue, where
 * send() builds the endpoint for the app and region, creates the HTTP session on first use with a
 * 70-second deadline, and posts {"data": payload}. The reply fails on a transport error, a status
 * outside 200–299 or an "error" object in the body. Otherwise its "result" member (or "data" when
 * there is none) is decoded so that wrapped 64-bit integers become exact integers.
 */
#include "backend/Functions.h"

#include "DefaultInstance.h"
#include "Endpoint.h"
#include "backend/Errors.h"
#include "dispatch/MainQueue.h"
#include "http/Session.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonObject>

#include <optional>


namespace backend {

namespace {

// As long as a callable may run on the server by default, plus a little.
constexpr std::chrono::seconds kCallDeadline{70};

// The only two type names wrappedInteger accepts; any other "@type" leaves the object as a plain
// object.
const QString kLongType = QStringLiteral("type.googleapis.com/google.protobuf.Int64Value");
const QString kUnsignedLongType = QStringLiteral("type.googleapis.com/google.protobuf.UInt64Value");

// The exact number a wrapped 64-bit integer stands for: {"@type": "...Int64Value", "value": "123"}
// (or UInt64Value). Nothing when the object is not one, or when its value does not fit a signed
// 64-bit integer (such an object is left as it came, so no digit is lost).
std::optional<qint64> wrappedInteger(const QJsonObject& object)
{
    const QString type = object.value(QLatin1String("@type")).toString();
    const QJsonValue value = object.value(QLatin1String("value"));
    // Exactly two keys are required, so an object carrying anything beside "@type" and "value" is
    // not taken for a wrapper.
    if (object.size() != 2 || (type != kLongType && type != kUnsignedLongType) || !value.isString())
        return std::nullopt;
    bool ok = false;
    // toLongLong fails on overflow: an UInt64Value of "18446744073709551615" gives ok == false, so
    // that object stays as received instead of losing digits.
    const qint64 number = value.toString().toLongLong(&ok);
    // An UInt64Value that parses as negative, such as "-1", is refused the same way, since no
    // unsigned value maps to it.
    if (!ok || (type == kUnsignedLongType && number < 0))
        return std::nullopt;
    return number;
}

// Reply values as plain JSON, whole numbers kept exactly (JSON numbers that are whole and fit
// 64 bits are read as integers, not through double).
QJsonValue decodeValue(const QJsonValue& value)
{
    // Arrays and objects are rebuilt element by element, so wrappers at any depth are replaced.
    if (value.isArray()) {
        QJsonArray decoded;
        for (const QJsonValue& element : value.toArray())
            decoded.append(decodeValue(element));
        return decoded;
    }
    if (!value.isObject())
        return value;
    const QJsonObject object = value.toObject();
    // A wrapper becomes its integer and is not descended into further.
    if (const auto number = wrappedInteger(object))
        return QJsonValue(*number);
    QJsonObject decoded;
    for (auto it = object.constBegin(); it != object.constEnd(); ++it)
        decoded.insert(it.key(), decodeValue(it.value()));
    return decoded;
}

// Used when a successful reply's body is not a JSON object, or holds neither "result" nor "data".
base::Error unexpectedReply()
{
    return makeError(kFunctionsErrorDomain, ErrorCode::Internal,
                     QCoreApplication::translate("backend", "Response is missing data field."));
}

} // namespace

HTTPSCallable::HTTPSCallable(std::shared_ptr<Functions> functions, QString name)
    : m_functions(std::move(functions)), m_name(std::move(name))
{
}

// The shared pointer keeps Functions alive for as long as any callable made from it exists.
void HTTPSCallable::call(const QJsonValue& data, Completion completion) const
{
    m_functions->call(m_name, data, std::move(completion));
}

Functions::Functions(std::shared_ptr<App> app, QString region)
    : m_app(std::move(app)), m_region(std::move(region))
{
}

Functions::~Functions() = default;

// The app may be null, giving an empty region; an empty region, from there or from the options,
// falls back to defaultRegion().
std::shared_ptr<Functions> Functions::functions()
{
    return detail::defaultInstance<Functions>([](const std::shared_ptr<App>& app) {
        const QString region = app ? app->options().functionsRegion : QString();
        return std::make_shared<Functions>(app, region.isEmpty() ? defaultRegion() : region);
    });
}

HTTPSCallable Functions::httpsCallable(const QString& name)
{
    // shared_from_this() requires this Functions to be owned by a shared_ptr, as functions() makes
    // it.
    return HTTPSCallable(shared_from_this(), name);
}

void Functions::call(const QString& name, const QJsonValue& data, HTTPSCallable::Completion completion)
{
    // The strong capture keeps Functions alive until send() has run, and deferring to the main
    // queue keeps every use of m_session on that queue.
    dispatch::MainQueue::async([self = shared_from_this(), name, data, completion = std::move(completion)] {
        self->send(name, data, completion);
    });
}

void Functions::send(const QString& name, const QJsonValue& data, const HTTPSCallable::Completion& completion)
{
    // When no endpoint can be built, the completion gets that error and nothing is sent.
    const auto url = detail::functionEndpoint(m_app, m_region, name);
    if (!url)
        return completion(base::failure(url.error()));
    // One session is created lazily and reused for every later call.
    if (!m_session)
        m_session = std::make_unique<http::Session>(detail::sessionConfiguration(kCallDeadline));
    // Inserting an undefined value into a QJsonObject drops the key, so undefined is sent as null
    // to keep "data" present.
    const QJsonValue payload = data.isUndefined() ? QJsonValue(QJsonValue::Null) : data;
    m_session->send(detail::jsonPost(*url, QJsonObject{{QLatin1String("data"), payload}}),
                   [completion, secrets = detail::callSecrets(m_app, payload)](base::Result<http::Response> reply) {
                       if (!reply)
                           return completion(base::failure(reply.error()));
                       const auto body = detail::jsonObject(reply->data);
                       // A 2xx reply whose body carries an "error" object is still treated as a
                       // failure.
                       if (reply->statusCode < 200 || reply->statusCode > 299
                           || (body && body->value(QLatin1String("error")).isObject()))
                           return completion(base::failure(detail::replyError(kFunctionsErrorDomain, *reply, secrets)));
                       if (!body)
                           return completion(base::failure(unexpectedReply()));
                       // "result" is preferred; a body such as {"data": 5} yields 5 through the
                       // fallback.
                       QJsonValue result = body->value(QLatin1String("result"));
                       if (result.isUndefined())
                           result = body->value(QLatin1String("data"));
                       if (result.isUndefined())
                           return completion(base::failure(unexpectedReply()));
                       completion(HTTPSCallableResult{decodeValue(result)});
                   });
}

} // namespace backend
