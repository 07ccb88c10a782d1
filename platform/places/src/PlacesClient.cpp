/*
 * Sends the two Places calls. Autocomplete is a POST with a compact JSON body. Details puts the
 * place identifier in the path and adds a field mask header. Input that would enter the path or
 * body is checked first, and refused input fails through failLater on a later event-loop turn
 * without sending. Both calls go through send, which adds the API key header and passes the reply
 * to deliver with the matching reader, accepting any status from 200 to 299.
 */
#include "places/PlacesClient.h"

#include "DeferredFailure.h"
#include "ReplyDelivery.h"
#include "ServiceAddress.h"
#include "dispatch/ThreadChecks.h"
#include "places/Errors.h"
#include "places/ReplyReading.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace places {

PlacesClient::PlacesClient(ServiceConfiguration configuration)
    : m_configuration(std::move(configuration)), m_session(m_configuration.session)
{
}

std::shared_ptr<http::RequestHandle> PlacesClient::autocomplete(const QString& input, const QString& sessionToken,
                                                                base::Completion<QList<Prediction>> completion)
{
    YM_ASSERT_MAIN_THREAD();
    // An empty token is left out of the request. A non-empty one must pass the identifier check.
    if (!sessionToken.isEmpty() && !detail::isSafeIdentifier(sessionToken))
        return detail::failLater(Errors::make(Errors::invalidRequest), std::move(completion));
    QJsonObject body{{QStringLiteral("input"), input}};
    if (!sessionToken.isEmpty())
        body.insert(QStringLiteral("sessionToken"), sessionToken);
    http::Request request;
    request.method = "POST";
    request.url = detail::serviceUrl(m_configuration.baseAddress, QStringLiteral("/v1/places:autocomplete"));
    request.headers.append({QByteArray("Content-Type"), QByteArray("application/json")});
    request.body = QJsonDocument(body).toJson(QJsonDocument::Compact);
    return send(request, std::move(completion), &readPredictions);
}

std::shared_ptr<http::RequestHandle> PlacesClient::details(const QString& placeId, const QString& sessionToken,
                                                           base::Completion<Place> completion)
{
    YM_ASSERT_MAIN_THREAD();
    // The identifier becomes a path segment: only the service's own alphabet may pass.
    if (!detail::isSafeIdentifier(placeId) || (!sessionToken.isEmpty() && !detail::isSafeIdentifier(sessionToken)))
        return detail::failLater(Errors::make(Errors::invalidRequest), std::move(completion));
    http::Request request;
    request.url = detail::serviceUrl(m_configuration.baseAddress, QStringLiteral("/v1/places/") + placeId);
    if (!sessionToken.isEmpty())
        request.query.append({QStringLiteral("sessionToken"), sessionToken});
    request.headers.append({QByteArray("X-Goog-FieldMask"), QByteArray(kDetailsFieldMask)});
    return send(request, std::move(completion), &readPlace);
}

template <class T>
std::shared_ptr<http::RequestHandle> PlacesClient::send(const http::Request& request, base::Completion<T> completion,
                                                        base::Result<T> (*read)(const QByteArray&))
{
    // The key is added to a copy, so the caller's request never carries it.
    http::Request keyed = request;
    if (!m_configuration.apiKey.isEmpty())
        keyed.headers.append({QByteArray("X-Goog-Api-Key"), m_configuration.apiKey.toUtf8()});
    // The key is captured so deliver can strip it from any error text of this call.
    const QString key = m_configuration.apiKey;
    return m_session.send(keyed, [completion = std::move(completion), read, key](base::Result<http::Response> reply) {
        detail::deliver(std::move(reply), key, 200, 299, read, completion);
    });
}

} // namespace places
