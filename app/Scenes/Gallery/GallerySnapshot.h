#pragma once

#include "app/Scenes/Gallery/GalleryCollectionItem.h"
#include "app/Scenes/Gallery/GalleryCollectionSection.h"

#include "kit/DiffableDataSourceSnapshot.h"

namespace app {

// What the gallery shows: pages in section `photo`, thumbnails in `newPhotos` and `shown`. Page k
// and the k-th thumbnail counted across the thumbnail sections show the same photo.
using GallerySnapshot = kit::DiffableDataSourceSnapshot<GalleryCollectionSection, GalleryCollectionItem>;

} // namespace app
