/*
 * Builds the plain data the subscription-photos tests give the view model: photos with fixed
 * place, title and years, and a subscription whose notifications mirror the deliveries in order.
 */
#include "SubscriptionsPhotosFixtures.h"

namespace apptest {

core::Photo photo(qint64 id, const QString& previewBase)
{
    core::Photo photo;
    photo.id = id;
    photo.location = {59.93, 30.31};
    photo.title = QStringLiteral("Photo %1").arg(id);
    photo.yearFrom = 1900;
    photo.yearTo = 1910;
    photo.file = QUrl(previewBase + QStringLiteral("/_p/a/%1.jpg").arg(id));
    photo.thumb = QUrl(previewBase + QStringLiteral("/_p/h/%1.jpg").arg(id));
    return photo;
}

core::Subscription subscriptionWith(const std::vector<Delivery>& deliveries, const QString& previewBase)
{
    core::Subscription subscription;
    subscription.id = QStringLiteral("subscription-1");
    subscription.title = QStringLiteral("Test area");
    subscription.date = QDateTime::fromSecsSinceEpoch(1'700'000'000, Qt::UTC);
    for (const Delivery& delivery : deliveries) {
        core::SubscriptionNotification notification;
        notification.timestamp = QDateTime::fromSecsSinceEpoch(delivery.time, Qt::UTC);
        for (qint64 id : delivery.ids)
            notification.photos.append(photo(id, previewBase));
        subscription.list.append(notification);
    }
    return subscription;
}

} // namespace apptest
