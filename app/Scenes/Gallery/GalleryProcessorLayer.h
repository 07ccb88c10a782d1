#pragma once

#include "core/PhotoItem.h"

#include <QList>

#include <utility>

namespace app {

// Which photos' full images have been shown in any gallery of this run. Main thread only.
class GalleryProcessorLayer {
public:
    virtual ~GalleryProcessorLayer() = default;

    // The photos of `list`, each id once (the first occurrence wins), split into those not shown
    // yet and those shown before, both in list order.
    virtual std::pair<QList<core::Photo>, QList<core::Photo>> split(const QList<core::Photo>& list) const = 0;
    // Records that the full image of photo `id` was shown (again).
    virtual void addShownPhoto(qint64 id) = 0;
};

} // namespace app
