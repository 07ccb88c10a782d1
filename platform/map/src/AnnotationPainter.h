#pragma once

#include "map/PointAnnotationManager.h"
#include "map/Transform.h"

#include <QPainter>
#include <QPixmap>

#include <memory>
#include <unordered_map>
#include <vector>

namespace map::detail {

// Draws annotation lists as device pixmaps, each image converted once per image object
// (keyed by the image's identity), and finds the annotations under a point. A list drawn
// again unchanged reuses its lookups. Main thread only (it owns pixmaps).
class AnnotationPainter {
public:
    // Past `maxCachedBytes` the images no list of the last frame uses are dropped (and
    // reported to base::MemoryRelease::process()).
    explicit AnnotationPainter(qint64 maxCachedBytes = 64LL * 1024 * 1024) : m_maxBytes(maxCachedBytes) {}

    // Draws the annotations whose image meets the view, later ones above earlier ones.
    void paint(QPainter& painter, const Transform& transform,
               const std::shared_ptr<const PointAnnotationManager::Snapshot>& list);

    // The indices of the annotations whose image covers `point`, topmost first.
    std::vector<std::size_t> hits(const Transform& transform, const PointAnnotationManager::Snapshot& list,
                                  QPointF point) const;

    // Called after each frame: forgets the lookups of lists not drawn in it and, past the
    // byte limit, the images they alone used.
    void endFrame();

    std::size_t cachedImageCount() const { return m_pixmaps.size(); }

private:
    struct Entry {
        QPixmap pixmap;
        QSizeF size;
    };
    struct Resolved {
        std::weak_ptr<const PointAnnotationManager::Snapshot> list;
        std::vector<const Entry*> entries; // per annotation; none without a bitmap
        quint64 frame = 0;
    };

    const Entry& entry(const kit::Image& image);
    const std::vector<const Entry*>& resolve(const std::shared_ptr<const PointAnnotationManager::Snapshot>& list);

    qint64 m_maxBytes;
    std::unordered_map<qint64, Entry> m_pixmaps;
    qint64 m_bytes = 0;
    std::unordered_map<const PointAnnotationManager::Snapshot*, Resolved> m_resolved;
    quint64 m_frame = 1;
};

} // namespace map::detail
