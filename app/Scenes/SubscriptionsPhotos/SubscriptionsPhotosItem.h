#pragma once

#include "core/PhotoItem.h"

#include <cstddef>
#include <functional>

namespace app {

// One cell of the photos of a subscription: a photo, the same item as any other with its id.
struct SubscriptionsPhotosItem {
    core::Photo photo;

    friend bool operator==(const SubscriptionsPhotosItem& a, const SubscriptionsPhotosItem& b)
    {
        return a.photo.id == b.photo.id;
    }
};

} // namespace app

template <>
struct std::hash<app::SubscriptionsPhotosItem> {
    size_t operator()(const app::SubscriptionsPhotosItem& item) const noexcept
    {
        return std::hash<qint64>{}(item.photo.id);
    }
};
