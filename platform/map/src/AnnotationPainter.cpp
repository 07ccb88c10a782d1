/*
 * Draws point-annotation snapshots by mapping each annotation's unit Mercator point to a view
 * point and drawing a cached pixmap centred there, and hit-tests the same boxes. entry() converts
 * each image once, keyed by its bitmap's cache key, and adds up the bytes. resolve() turns a
 * snapshot into per-annotation entry pointers, rebuilt only when the snapshot at that address is a
 * different object, and stamps it with the current frame. endFrame() must follow each frame: it
 * drops unstamped lookups and, over the byte limit, every pixmap no remaining lookup points to.
 */
#include "AnnotationPainter.h"

#include "base/MemoryRelease.h"

#include <unordered_set>

namespace map::detail {

namespace {

// The view-point transform of unit Mercator points.
QTransform unitToView(const Transform& transform)
{
    // Unit points span [0, 1], so scaling by the world size gives world points: at zoom 1 the
    // world is 1024 wide and (0.5, 0.5) becomes (512, 512) before worldToView applies.
    const double world = transform.worldSize();
    return QTransform::fromScale(world, world) * transform.worldToView();
}

} // namespace

const AnnotationPainter::Entry& AnnotationPainter::entry(const kit::Image& image)
{
    // Images that share one bitmap share one entry and its pixmap.
    const qint64 key = image.bitmap().cacheKey();
    auto it = m_pixmaps.find(key);
    if (it == m_pixmaps.end()) {
        Entry made;
        made.pixmap = QPixmap::fromImage(image.displayBitmap());
        made.pixmap.setDevicePixelRatio(image.scale());
        made.size = image.size();
        // The estimate is 4 bytes per device pixel: a 64 by 64 pixmap counts 16384.
        m_bytes += qint64(made.pixmap.width()) * made.pixmap.height() * 4;
        it = m_pixmaps.emplace(key, std::move(made)).first;
    }
    return it->second;
}

const std::vector<const AnnotationPainter::Entry*>& AnnotationPainter::resolve(
    const std::shared_ptr<const PointAnnotationManager::Snapshot>& list)
{
    // Keyed by address, so the weak pointer check below catches a new snapshot reusing a freed
    // one's address, as well as an expired one.
    Resolved& resolved = m_resolved[list.get()];
    if (resolved.list.lock() != list) {
        resolved.list = list;
        resolved.entries.clear();
        resolved.entries.reserve(list->annotations.size());
        for (const auto& annotation : list->annotations)
            resolved.entries.push_back(annotation.image.hasBitmap() ? &entry(annotation.image) : nullptr);
    }
    // The stamp keeps this lookup through the next endFrame().
    resolved.frame = m_frame;
    return resolved.entries;
}

void AnnotationPainter::paint(QPainter& painter, const Transform& transform,
                              const std::shared_ptr<const PointAnnotationManager::Snapshot>& list)
{
    const auto& entries = resolve(list);
    const QTransform toView = unitToView(transform);
    // Upright, the transform is a scale and a shift: done by hand, it saves a call per marker.
    const bool upright = transform.bearing() == 0;
    const double scale = toView.m11();
    const double dx = toView.dx();
    const double dy = toView.dy();
    const double right = transform.size().width();
    const double bottom = transform.size().height();
    const auto& points = list->unitPoints;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const Entry* image = entries[i];
        if (!image)
            continue;
        // With no bearing, m11 is the scale on both axes and dx, dy the shift, so this equals
        // toView.map().
        const QPointF at = upright ? QPointF(points[i].x() * scale + dx, points[i].y() * scale + dy)
                                   : toView.map(points[i]);
        const QPointF topLeft(at.x() - image->size.width() / 2, at.y() - image->size.height() / 2);
        // Skips images wholly outside the view: in an 800-wide view, a 32-wide image centred at x
        // 820 has its left edge at 804 and is not drawn.
        if (topLeft.x() > right || topLeft.y() > bottom || topLeft.x() + image->size.width() < 0
            || topLeft.y() + image->size.height() < 0)
            continue;
        painter.drawPixmap(topLeft, image->pixmap);
    }
}

std::vector<std::size_t> AnnotationPainter::hits(const Transform& transform,
                                                 const PointAnnotationManager::Snapshot& list, QPointF point) const
{
    const QTransform toView = unitToView(transform);
    std::vector<std::size_t> found;
    // Walks from the last annotation, which paint() draws on top, so the topmost hit comes first.
    for (std::size_t i = list.annotations.size(); i-- > 0;) {
        const QSizeF size = list.annotations[i].image.size();
        const QPointF at = toView.map(list.unitPoints[i]);
        if (QRectF(at - QPointF(size.width() / 2, size.height() / 2), size).contains(point))
            found.push_back(i);
    }
    return found;
}

void AnnotationPainter::endFrame()
{
    // The erase runs before the frame counter moves, so only lists resolved in this frame survive.
    std::erase_if(m_resolved, [this](const auto& item) { return item.second.frame != m_frame; });
    ++m_frame;
    if (m_bytes <= m_maxBytes)
        return;
    const qint64 before = m_bytes;
    std::unordered_set<const Entry*> used;
    for (const auto& [list, resolved] : m_resolved)
        used.insert(resolved.entries.begin(), resolved.entries.end());
    m_bytes = 0;
    // Erasing from an unordered_map leaves the other elements in place, so the pointers held by
    // surviving lookups stay valid.
    for (auto it = m_pixmaps.begin(); it != m_pixmaps.end();) {
        if (used.contains(&it->second)) {
            m_bytes += qint64(it->second.pixmap.width()) * it->second.pixmap.height() * 4;
            ++it;
        } else {
            it = m_pixmaps.erase(it);
        }
    }
    // Reports only the bytes actually freed, recounted from the pixmaps kept.
    base::MemoryRelease::process().noteDropped(before - m_bytes);
}

} // namespace map::detail
