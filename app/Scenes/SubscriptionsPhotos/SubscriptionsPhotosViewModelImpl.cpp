/*
 * Builds a fixed snapshot of one subscription at construction and never changes it. Selecting a
 * photo opens the gallery with every shown photo, in grid order.
 */
#include "app/Scenes/SubscriptionsPhotos/SubscriptionsPhotosViewModelImpl.h"

#include <QDebug>

#include <unordered_set>

namespace app {

SubscriptionsPhotosViewModelImpl::SubscriptionsPhotosViewModelImpl(MainRouter router, core::Subscription subscription)
    : m_subscription(std::move(subscription))
    , m_router(std::move(router))
{
    m_snapshot.onNext(makeSnapshot(m_subscription));
}

SubscriptionsPhotosSnapshot SubscriptionsPhotosViewModelImpl::makeSnapshot(const core::Subscription& subscription)
{
    SubscriptionsPhotosSnapshot snapshot;
    // Sections are all created before any items, so a later delivery with an earlier time adds to
    // the first one's section. Example: t1[p1,p2], t2[p3], t1[p2,p4] gives t1: p1, p2, p4 and t2:
    // p3, with 1 merged delivery and 1 repeated photo.
    int mergedDeliveries = 0;
    for (const core::SubscriptionNotification& delivery : subscription.list) {
        if (snapshot.indexOfSection(delivery.timestamp))
            ++mergedDeliveries;
        else
            snapshot.appendSections({delivery.timestamp});
    }
    int repeatedPhotos = 0;
    std::unordered_set<qint64> seen;
    for (const core::SubscriptionNotification& delivery : subscription.list) {
        std::vector<SubscriptionsPhotosItem> items;
        items.reserve(size_t(delivery.photos.size()));
        for (const core::Photo& photo : delivery.photos) {
            if (seen.insert(photo.id).second)
                items.push_back(SubscriptionsPhotosItem{photo});
            else
                ++repeatedPhotos;
        }
        // A delivery whose photos were all seen already adds nothing.
        if (!items.empty())
            snapshot.appendItems(items, delivery.timestamp);
    }
    if (mergedDeliveries > 0 || repeatedPhotos > 0)
        qInfo("subscription photos: %d deliveries joined an earlier one of the same time; %d photos reported "
              "again are shown once",
              mergedDeliveries, repeatedPhotos);
    return snapshot;
}

void SubscriptionsPhotosViewModelImpl::select(const SubscriptionsPhotosItem& item)
{
    // itemIdentifiers follows section order, then item order, so the gallery's list matches the
    // grid.
    const std::vector<SubscriptionsPhotosItem> shown = m_snapshot.value().itemIdentifiers();
    QList<core::Photo> list;
    list.reserve(qsizetype(shown.size()));
    for (const SubscriptionsPhotosItem& each : shown)
        list.append(each.photo);
    m_router.trigger(route::Gallery{item.photo, std::move(list), false}, true);
}

} // namespace app
