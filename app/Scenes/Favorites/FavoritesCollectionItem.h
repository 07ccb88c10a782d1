#pragma once

#include "core/PhotoItem.h"

#include <cstddef>
#include <functional>

namespace app {

// One photo of the favourites grid. Two items are the same when their photos have the same id,
// whatever their other fields; the hash is the id's alone.
struct FavoritesCollectionItem {
    core::Photo photo;

    friend bool operator==(const FavoritesCollectionItem& a, const FavoritesCollectionItem& b)
    {
        return a.photo.id == b.photo.id;
    }
};

} // namespace app

template <>
struct std::hash<app::FavoritesCollectionItem> {
    size_t operator()(const app::FavoritesCollectionItem& item) const noexcept
    {
        return std::hash<qint64>{}(item.photo.id);
    }
};
