#pragma once

#include "core/PhotoItem.h"

#include <QString>

#include <cstddef>
#include <functional>

namespace app {

// One element of the gallery: a full-size page or a thumbnail of a photo. Two items are the same
// when they have the same role and their photos the same id, so one photo may be a page and a
// thumbnail of the same snapshot but never twice in one role.
struct GalleryCollectionItem {
    enum class Kind { photo, preview };

    Kind kind = Kind::photo;
    core::Photo photo;

    static GalleryCollectionItem page(core::Photo photo) { return {Kind::photo, std::move(photo)}; }
    static GalleryCollectionItem preview(core::Photo photo) { return {Kind::preview, std::move(photo)}; }

    bool isPreview() const { return kind == Kind::preview; }

    friend bool operator==(const GalleryCollectionItem& a, const GalleryCollectionItem& b)
    {
        return a.kind == b.kind && a.photo.id == b.photo.id;
    }
};

} // namespace app

template <>
struct std::hash<app::GalleryCollectionItem> {
    size_t operator()(const app::GalleryCollectionItem& item) const noexcept
    {
        const size_t id = std::hash<qint64>{}(item.photo.id);
        const size_t role = item.isPreview() ? 0x9e3779b97f4a7c15ULL : 0x7f4a7c159e3779b9ULL;
        return id ^ (role + (id << 6) + (id >> 2));
    }
};
