#pragma once

#include "map/PointAnnotationManager.h"
#include "map/Transform.h"

#include <QPainter>
#include <QPixmap>

#include <unordered_map>
#include <vector>

namespace map::detail {

// Draws annotation lists as device pixmaps, each image converted once per image object,
// and finds the annotations under a point. Main thread only (it owns pixmaps).
class AnnotationPainter {
public:
    // Draws the annotations whose image meets the view, later ones above earlier ones.
    void paint(QPainter& painter, const Transform& transform, const PointAnnotationManager::Snapshot& list);

    // The indices of the annotations whose image covers `point`, topmost first.
    std::vector<std::size_t> hits(const Transform& transform, const PointAnnotationManager::Snapshot& list,
                                  QPointF point) const;

    // Forgets images not drawn since the previous call (called after each frame).
    void endFrame();

    std::size_t cachedImageCount() const { return m_pixmaps.size(); }

private:
    struct Entry {
        QPixmap pixmap;
        QSizeF size;
        bool used = true;
    };

    const Entry& entry(const kit::Image& image);

    std::unordered_map<qint64, Entry> m_pixmaps;
    qint64 m_lastKey = 0;
    const Entry* m_last = nullptr;
};

} // namespace map::detail
