#pragma once

#include "app/Scenes/Gallery/GalleryProcessorLayer.h"

#include <QList>

namespace app {

// The shown-photo bookkeeping of the run: an id is appended each time a photo's full image
// finishes loading, so it may repeat. Kept in memory only and never trimmed. Main thread only.
class GalleryProcessorService final : public GalleryProcessorLayer {
public:
    std::pair<QList<core::Photo>, QList<core::Photo>> split(const QList<core::Photo>& list) const override;
    void addShownPhoto(qint64 id) override;

    // Every recorded id, in the order the images finished loading.
    const QList<qint64>& shownPhotos() const { return m_shownPhotos; }

private:
    QList<qint64> m_shownPhotos;
};

} // namespace app
