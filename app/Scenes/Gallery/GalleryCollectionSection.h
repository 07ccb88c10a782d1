#pragma once

#include <cstddef>
#include <functional>

namespace app {

// The sections of the gallery: the full-size pages, then the thumbnails of photos not seen
// before (or of every photo when the gallery does not sort), then those seen before.
enum class GalleryCollectionSection { photo, newPhotos, shown };

} // namespace app

template <>
struct std::hash<app::GalleryCollectionSection> {
    size_t operator()(app::GalleryCollectionSection section) const noexcept
    {
        return std::hash<int>{}(static_cast<int>(section));
    }
};
