#include "AnnotationPainter.h"

namespace map::detail {

namespace {

// The view-point transform of unit Mercator points.
QTransform unitToView(const Transform& transform)
{
    const double world = transform.worldSize();
    return QTransform::fromScale(world, world) * transform.worldToView();
}

} // namespace

const AnnotationPainter::Entry& AnnotationPainter::entry(const kit::Image& image)
{
    const qint64 key = image.bitmap().cacheKey();
    if (m_last && key == m_lastKey)
        return *m_last;
    auto it = m_pixmaps.find(key);
    if (it == m_pixmaps.end()) {
        Entry made;
        if (image.hasBitmap()) {
            made.pixmap = QPixmap::fromImage(image.displayBitmap());
            made.pixmap.setDevicePixelRatio(image.scale());
        }
        made.size = image.size();
        it = m_pixmaps.emplace(key, std::move(made)).first;
    }
    it->second.used = true;
    m_lastKey = key;
    m_last = &it->second;
    return it->second;
}

void AnnotationPainter::paint(QPainter& painter, const Transform& transform, const PointAnnotationManager::Snapshot& list)
{
    const QTransform toView = unitToView(transform);
    const QRectF view(QPointF(0, 0), transform.size());
    const auto& annotations = list.annotations;
    for (std::size_t i = 0; i < annotations.size(); ++i) {
        const auto& annotation = annotations[i];
        if (!annotation.image.hasBitmap())
            continue;
        const Entry& image = entry(annotation.image);
        const QPointF at = toView.map(list.unitPoints[i]);
        const QPointF topLeft(at.x() - image.size.width() / 2, at.y() - image.size.height() / 2);
        if (topLeft.x() > view.right() || topLeft.y() > view.bottom() || topLeft.x() + image.size.width() < 0
            || topLeft.y() + image.size.height() < 0)
            continue;
        painter.drawPixmap(topLeft, image.pixmap);
    }
}

std::vector<std::size_t> AnnotationPainter::hits(const Transform& transform,
                                                 const PointAnnotationManager::Snapshot& list, QPointF point) const
{
    const QTransform toView = unitToView(transform);
    std::vector<std::size_t> found;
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
    m_last = nullptr;
    for (auto it = m_pixmaps.begin(); it != m_pixmaps.end();) {
        if (it->second.used) {
            it->second.used = false;
            ++it;
        } else {
            it = m_pixmaps.erase(it);
        }
    }
}

} // namespace map::detail
