/*
 * Ties ImageManager loads to kit image views: the view is the load's target, and the setter skips
 * the image if the view is gone when it arrives.
 */
#include "images/ImageViewLoading.h"

#include "kit/ImageView.h"

#include <QPointer>

namespace images {

void setImage(kit::ImageView* view, const QUrl& url, const LoadOptions& options, ProgressHandler progress,
    CompletionHandler completion, ImageManager& manager)
{
    QPointer<kit::ImageView> guarded(view);
    ImageSetter setter = [guarded](const QImage& image) {
        if (guarded)
            guarded->setImage(kit::Image(image));
    };
    manager.load(view, url, options, std::move(setter), std::move(progress), std::move(completion));
}

void cancelDownload(kit::ImageView* view, ImageManager& manager)
{
    manager.cancel(view);
}

} // namespace images
