#include "Endpoint.h"

#include "backend/Errors.h"

#include <QCoreApplication>
#include <QHostAddress>
#include <QJsonDocument>

namespace backend::detail {

namespace {

bool isLoopback(const QUrl& url)
{
    const QString host = url.host();
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    QHostAddress address;
    return address.setAddress(host) && address.isLoopback();
}

} // namespace

base::Result<QUrl> endpoint(const std::shared_ptr<App>& app, const QString& domain, const QStringList& segments)
{
    if (!app)
        return base::failure(makeError(domain, ErrorCode::FailedPrecondition,
                                       QCoreApplication::translate("backend", "The backend app is not configured")));
    QUrl url = app->options().baseUrl;
    const QString scheme = url.scheme().toLower();
    const bool secure = scheme == QLatin1String("https") || (scheme == QLatin1String("http") && isLoopback(url));
    if (!url.isValid() || url.host().isEmpty() || !secure || url.hasQuery() || url.hasFragment())
        return base::failure(makeError(domain, ErrorCode::FailedPrecondition,
                                       QCoreApplication::translate("backend", "The backend address is not a secure address")));
    QString path = url.path(QUrl::FullyDecoded);
    while (path.endsWith(u'/'))
        path.chop(1);
    for (const QString& segment : segments) {
        if (segment.isEmpty() || segment == QLatin1String(".") || segment == QLatin1String("..") || segment.contains(u'/'))
            return base::failure(makeError(domain, ErrorCode::InvalidArgument,
                                           QCoreApplication::translate("backend", "The backend path is not valid")));
        path += u'/' + segment;
    }
    url.setPath(path, QUrl::DecodedMode);
    return url;
}

http::Request jsonPost(const QUrl& url, const QJsonObject& body, const QString& apiKey)
{
    http::Request request;
    request.method = "POST";
    request.url = url;
    request.headers.append(std::pair<QByteArray, QByteArray>("Content-Type", "application/json"));
    if (!apiKey.isEmpty())
        request.headers.append(std::pair<QByteArray, QByteArray>("X-Goog-Api-Key", apiKey.toUtf8()));
    request.body = QJsonDocument(body).toJson(QJsonDocument::Compact);
    return request;
}

std::optional<QJsonObject> jsonObject(const QByteArray& data)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(data, &parseError);
    if (parseError.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return document.object();
}

base::Error replyError(const QString& domain, const http::Response& response)
{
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
    return makeError(domain, code, message);
}

} // namespace backend::detail
