#pragma once

#include "images/ImageManager.h"
#include "images/LoadHandlers.h"

#include <QUrl>

namespace kit {
class ImageView;
}

namespace images {

// Loads `url` into an image view through `manager`. No placeholder: the view keeps what it shows
// until the load ends. Unless `options.avoidAutoSetImage` is set, an arrived image is put into the
// view (at scale 1, upright) before `completion` runs. A newer load of the same view replaces this
// one, which then never completes (see ImageManager).
void setImage(kit::ImageView* view, const QUrl& url, const LoadOptions& options = {}, ProgressHandler progress = {},
    CompletionHandler completion = {}, ImageManager& manager = ImageManager::shared());

// Cancels the view's current load; its handlers are not called. The view keeps its image.
void cancelDownload(kit::ImageView* view, ImageManager& manager = ImageManager::shared());

} // namespace images
