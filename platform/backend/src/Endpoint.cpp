/*
 * Builds the addresses, sessions, requests and errors that the backend clients share. endpoint()
 * and functionEndpoint() check the app, then turn a service root or the functions template into a
 * URL, refusing anything that is not https or loopback. sessionConfiguration() and jsonPost() fix
 * how each call is sent. After a failed reply, callSecrets() gathers what the call carried that
 * must not be echoed, and replyError() blanks it in the server's message.
 */
#include "Endpoint.h"

#include "backend/Errors.h"
#include "http/AddressRules.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>

namespace backend::detail {

namespace {

base::Error notConfigured(const QString& domain)
{
    return makeError(domain, ErrorCode::FailedPrecondition, QCoreApplication::translate("backend", "The backend app is not configured"));
}

base::Error insecureAddress(const QString& domain)
{
    return makeError(domain, ErrorCode::FailedPrecondition,
                     QCoreApplication::translate("backend", "The backend address is not a secure address"));
}

base::Error missingAddress(const QString& domain)
{
    return makeError(domain, ErrorCode::FailedPrecondition, QCoreApplication::translate("backend", "The backend address is not set"));
}

base::Error missingName(const QString& domain)
{
    return makeError(domain, ErrorCode::FailedPrecondition,
                     QCoreApplication::translate("backend", "The functions address has no {name} for the function's name"));
}

base::Error invalidPath(const QString& domain)
{
    return makeError(domain, ErrorCode::InvalidArgument, QCoreApplication::translate("backend", "The backend path is not valid"));
}

// Segments are only appended to a base's path, so a base must have a host, an https or loopback
// scheme as http::isSecureOrLoopback judges it, and no query or fragment.
bool isUsableBase(const QUrl& url)
{
    return url.isValid() && !url.host().isEmpty() && http::isSecureOrLoopback(url) && !url.hasQuery() && !url.hasFragment();
}

// A region, project id or function name: put into a host name or a path as it is.
bool isPlainName(const QString& text)
{
    // The anchored pattern allows only letters, digits, '_' and '-', so a value can't bring a dot,
    // slash or brace into a host or path. For example, "us-central1" passes, while "a.b" fails,
    // and so does an empty text.
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z0-9_-]+$"));
    return pattern.match(text).hasMatch();
}

} // namespace

base::Result<QUrl> endpoint(const std::shared_ptr<App>& app, const QUrl& base, const QString& domain, const QStringList& segments)
{
    // The checks run in this order, so a missing app reports "not configured" before any problem
    // with the address.
    if (!app)
        return base::failure(notConfigured(domain));
    if (base.isEmpty())
        return base::failure(missingAddress(domain));
    if (!isUsableBase(base))
        return base::failure(insecureAddress(domain));
    QUrl url = base;
    // The path is taken decoded and set back in DecodedMode, so QUrl encodes each segment itself
    // rather than taking it as already escaped.
    QString path = url.path(QUrl::FullyDecoded);
    while (path.endsWith(u'/'))
        path.chop(1);
    for (const QString& segment : segments) {
        // A segment that is empty, "." or "..", or that holds a slash, is refused. So a collection
        // path like "a//b" or "../x" can't point anywhere else below the base.
        if (segment.isEmpty() || segment == QLatin1String(".") || segment == QLatin1String("..") || segment.contains(u'/'))
            return base::failure(invalidPath(domain));
        path += u'/' + segment;
    }
    url.setPath(path, QUrl::DecodedMode);
    return url;
}

base::Result<QUrl> functionEndpoint(const std::shared_ptr<App>& app, const QString& region, const QString& name)
{
    if (!app)
        return base::failure(notConfigured(kFunctionsErrorDomain));
    // The region, project and name are checked before the template is read, so an empty project id
    // fails as an invalid path even when the template is also empty.
    const QString project = app->options().projectId;
    if (!isPlainName(region) || !isPlainName(project) || !isPlainName(name))
        return base::failure(invalidPath(kFunctionsErrorDomain));
    QString text = app->options().functionsUrlTemplate;
    if (text.isEmpty())
        return base::failure(missingAddress(kFunctionsErrorDomain));
    // The template must name the function; without "{name}", every function would share one
    // address.
    if (!text.contains(QLatin1String("{name}")))
        return base::failure(missingName(kFunctionsErrorDomain));
    text.replace(QLatin1String("{region}"), region).replace(QLatin1String("{project}"), project).replace(QLatin1String("{name}"), name);
    // StrictMode parsing makes a malformed filled-in template invalid, and isUsableBase then
    // refuses it as an insecure address.
    const QUrl url(text, QUrl::StrictMode);
    if (!isUsableBase(url))
        return base::failure(insecureAddress(kFunctionsErrorDomain));
    return url;
}

// One deadline bounds both the request and the resource timeouts. Replies are capped at 4 MiB (4 ×
// 1024 × 1024 bytes), the local cache is ignored, redirects are refused and a secure connection is
// required.
http::SessionConfiguration sessionConfiguration(std::chrono::milliseconds deadline)
{
    http::SessionConfiguration configuration;
    configuration.requestTimeout = deadline;
    configuration.resourceTimeout = deadline;
    configuration.cachePolicy = http::CachePolicy::ReloadIgnoringLocalCacheData;
    configuration.maximumReplySize = 4LL * 1024 * 1024;
    configuration.redirectPolicy = http::RedirectPolicy::Refuse;
    configuration.requiresSecureConnection = true;
    return configuration;
}

http::Request jsonPost(const QUrl& url, const QJsonObject& body, const QString& apiKey)
{
    http::Request request;
    request.method = "POST";
    request.url = url;
    request.headers.append(std::pair<QByteArray, QByteArray>("Content-Type", "application/json"));
    // The key header is added only when the app has a key; an empty key sends no header at all.
    if (!apiKey.isEmpty())
        request.headers.append(std::pair<QByteArray, QByteArray>("X-Goog-Api-Key", apiKey.toUtf8()));
    request.body = QJsonDocument(body).toJson(QJsonDocument::Compact);
    return request;
}

std::optional<QJsonObject> jsonObject(const QByteArray& data)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(data, &parseError);
    // Text that fails to parse, or that parses to a JSON array or scalar, gives nothing, and
    // callers treat that like a body without the expected fields.
    if (parseError.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return document.object();
}

namespace {

bool namesSecret(const QString& field)
{
    // The pattern is unanchored and case-insensitive, so "oldToken", "APIKEY" and "passwords" all
    // count as secret names.
    static const QRegularExpression pattern(QStringLiteral("token|key|secret|password"), QRegularExpression::CaseInsensitiveOption);
    return pattern.match(field).hasMatch();
}

// No key or token is shorter; blanking shorter texts would only garble the message.
constexpr qsizetype kShortestSecret = 8;

// Once a key names a secret, every string below it at any depth is collected, because the flag
// passes down into arrays and objects. For example, {"keys": ["abcdefgh", "12345678"]} yields both
// texts, while {"token": "short"} yields nothing, having only five characters.
void collectSecrets(const QJsonValue& value, bool secretField, QStringList& out)
{
    if (value.isString() && secretField && value.toString().size() >= kShortestSecret) {
        out.append(value.toString());
    } else if (value.isArray()) {
        for (const QJsonValue& element : value.toArray())
            collectSecrets(element, secretField, out);
    } else if (value.isObject()) {
        const QJsonObject object = value.toObject();
        for (auto it = object.constBegin(); it != object.constEnd(); ++it)
            collectSecrets(it.value(), secretField || namesSecret(it.key()), out);
    }
}

} // namespace

CallSecrets callSecrets(const std::shared_ptr<App>& app, const QJsonValue& payload)
{
    CallSecrets secrets;
    if (app)
        secrets.apiKey = app->options().apiKey;
    collectSecrets(payload, false, secrets.tokens);
    return secrets;
}

base::Error replyError(const QString& domain, const http::Response& response, const CallSecrets& secrets)
{
    // The HTTP status gives the first guess, and a known "status" name in the error body overrides
    // it. A 400 whose body says "NOT_FOUND" becomes NotFound, while an unknown name keeps
    // InvalidArgument.
    ErrorCode code = errorCodeFromHttpStatus(response.statusCode);
    QString message;
    if (const auto body = jsonObject(response.data)) {
        const QJsonValue error = body->value(QLatin1String("error"));
        if (error.isObject()) {
            const QJsonObject fields = error.toObject();
            if (const auto named = errorCodeFromStatus(fields.value(QLatin1String("status")).toString()))
                code = *named;
            message = fields.value(QLatin1String("message")).toString();
        }
    }
    // The key is blanked first, as "[key]", and then each token as "[token]". If the message is
    // empty, makeError fills in the code's default text.
    message = base::withoutSecrets(message, {secrets.apiKey}, QStringLiteral("[key]"));
    message = base::withoutSecrets(message, secrets.tokens, QStringLiteral("[token]"));
    return makeError(domain, code, message);
}

} // namespace backend::detail
