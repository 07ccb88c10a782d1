#pragma once

#include "app/Scenes/SubscriptionsPhotos/SubscriptionsPhotosItem.h"

#include "kit/DiffableDataSourceSnapshot.h"

#include <QDateTime>
#include <QHashFunctions>

namespace app {

// Sections of the photos of a subscription are the times of its deliveries.
struct DeliveryTimeHash {
    size_t operator()(const QDateTime& time) const noexcept { return qHash(time); }
};

// What the photos of a subscription show: one section per delivery, one item per photo.
using SubscriptionsPhotosSnapshot =
    kit::DiffableDataSourceSnapshot<QDateTime, SubscriptionsPhotosItem, DeliveryTimeHash>;

} // namespace app
