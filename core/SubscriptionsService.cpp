/*
 * Manages subscriptions against the cloud backend. Subscribing writes a document to the Firestore
 * "subscriptions" collection, while listing and deleting call HTTPS functions whose replies are
 * decoded into subscription lists. Each operation first needs the push token; without it the
 * completion runs at once with missingTokenError, which prefers the push layer's own reason.
 * Errors in the service's domain come from Errors::make. Callable replies go through
 * subscriptions(), which maps transport errors, non-object data and decoding failures to failures.
 */
#include "core/SubscriptionsService.h"

#include "core/Config/BuildSettings.h"
#include "core/PhotosRequest.h"
#include "core/SubscriptionListResponse.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QJsonObject>

namespace core {

base::Error SubscriptionsService::Errors::make(Code code)
{
    // A code outside the listed ones falls out of the switch and, like invalidArea, gets the area
    // message with code invalidArea.
    switch (code) {
    case missingToken:
        return {kDomain, code, QCoreApplication::translate("Yestermap", "Push notifications are prohibited. Change the settings ")};
    case unknownError:
        return {kDomain, code, QCoreApplication::translate("Yestermap", "Unknown error. try again later")};
    case invalidArea:
        break;
    }
    return {kDomain, invalidArea, QCoreApplication::translate("Yestermap", "The map area can't be used for a subscription.")};
}

SubscriptionsService::SubscriptionsService(std::shared_ptr<FirestoreLayer> firestore,
                                           std::shared_ptr<PushNotificationsLayer> pushNotificationsLayer)
    : m_firestore(std::move(firestore)), m_pushNotificationsLayer(std::move(pushNotificationsLayer))
{
}

std::optional<QString> SubscriptionsService::paramsText(int fromYear, int toYear, double maxLat, double maxLng,
                                                        double minLat, double minLng, double zoom)
{
    // A subscription watches two zoom levels deeper than the map showed, with local work at every zoom.
    const auto request = PhotosRequest::forBox(maxLat, maxLng, minLat, minLng, zoom, fromYear, toYear,
                                               {.zoomOffset = 2, .alwaysLocalWork = true});
    // PhotosRequest::forBox may decline the box; subscribe reports that as invalidArea.
    if (!request)
        return std::nullopt;
    return request->paramsText();
}

QVariantMap SubscriptionsService::document(const QString& title, const QString& token, const QString& paramsText, double date)
{
    // The document holds the keys Subscription::decode reads, apart from id. v is 1, newCount
    // starts at 0, list is empty, and date is seconds as a double.
    return QVariantMap{
        {QStringLiteral("title"), title},
        {QStringLiteral("date"), date},
        {QStringLiteral("url"), BuildSettings::archiveBaseAddress() + u'/' + BuildSettings::archiveApiPath()},
        {QStringLiteral("token"), token},
        {QStringLiteral("params"),
         QVariantMap{{QStringLiteral("method"), QStringLiteral("photo.getByBounds")}, {QStringLiteral("params"), paramsText}}},
        {QStringLiteral("v"), 1},
        {QStringLiteral("newCount"), 0},
        {QStringLiteral("list"), QVariantList{}},
    };
}

void SubscriptionsService::subscribe(const QString& title, int fromYear, int toYear, double maxLat, double maxLng,
                                     double minLat, double minLng, double zoom, Completion completion)
{
    const auto token = m_pushNotificationsLayer->token();
    // The completion runs synchronously here, before subscribe returns, and nothing is written.
    if (!token)
        return completion(base::failure(missingTokenError()));
    const auto params = paramsText(fromYear, toYear, maxLat, maxLng, minLat, minLng, zoom);
    if (!params)
        return completion(base::failure(Errors::make(Errors::invalidArea)));
    // Dividing milliseconds by 1000 keeps sub-second precision (12345 ms gives 12.345), which
    // decodeEpochSeconds reads back as the same milliseconds.
    const double now = double(QDateTime::currentMSecsSinceEpoch()) / 1000.0;
    m_firestore->addDocument(document(title, *token, *params, now), QStringLiteral("subscriptions"),
                            [completion = std::move(completion)](base::Result<backend::DocumentReference> written) {
                                if (!written)
                                    return completion(base::failure(written.error()));
                                completion({});
                            });
}

base::Error SubscriptionsService::missingTokenError() const
{
    // "Prohibited" only when the user refused notifications; otherwise the push layer says why.
    if (auto reason = m_pushNotificationsLayer->missingTokenReason())
        return *reason;
    // Only reached when the push layer gives no reason, which by its contract means the user
    // refused notifications.
    return Errors::make(Errors::missingToken);
}

void SubscriptionsService::fetchSubscriptions(ListCompletion completion)
{
    const auto token = m_pushNotificationsLayer->token();
    if (!token)
        return completion(base::failure(missingTokenError()));
    call(QStringLiteral("getSubscriptionsByToken"), QJsonObject{{QLatin1String("token"), *token}}, std::move(completion));
}

void SubscriptionsService::deleteSubscription(const Subscription& subscription, ListCompletion completion)
{
    const auto token = m_pushNotificationsLayer->token();
    if (!token)
        return completion(base::failure(missingTokenError()));
    call(QStringLiteral("deleteSubscriptionAndRequest"),
         QJsonObject{{QLatin1String("token"), *token}, {QLatin1String("subscriptionId"), subscription.id}}, std::move(completion));
}

base::Result<QList<Subscription>> SubscriptionsService::subscriptions(const base::Result<backend::HTTPSCallableResult>& reply)
{
    if (!reply)
        return base::failure(reply.error());
    // A reply that is not a dictionary gives the generic unknownError rather than a decoding
    // error.
    if (!reply->data.isObject())
        return base::failure(Errors::make(Errors::unknownError));
    const auto response = SubscriptionListResponse::decode(reply->data.toObject());
    if (!response)
        return base::failure(response.error());
    return response->subscriptions;
}

void SubscriptionsService::call(const QString& function, const QJsonObject& data, ListCompletion completion)
{
    // The weak reference lets the service be destroyed while the call is pending. The service must
    // be owned by a shared_ptr; otherwise weakSelf is empty and well-formed replies are dropped.
    std::weak_ptr<SubscriptionsService> weakSelf = weak_from_this();
    backend::Functions::functions()->httpsCallable(function).call(
        data, [weakSelf, completion = std::move(completion)](base::Result<backend::HTTPSCallableResult> reply) {
            // A failed call and a reply that is not a dictionary are reported even when the
            // service is gone; a well-formed reply only to a living service.
            if (reply && reply->data.isObject() && !weakSelf.lock())
                return;
            // subscriptions() is static, so this line does not touch the service even when it is
            // gone.
            completion(subscriptions(reply));
        });
}

} // namespace core
