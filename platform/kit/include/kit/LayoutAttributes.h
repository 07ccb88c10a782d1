#pragma once

#include "kit/IndexPath.h"

#include <QRectF>
#include <QString>
#include <QTransform>

namespace kit {

// What a collection view layout says about one element: a cell (an item) or a supplementary view
// of some kind, both at an index path.
struct LayoutAttributes {
    enum class Category { cell, supplementaryView };

    Category category = Category::cell;
    IndexPath indexPath;
    QString kind; // of a supplementary view; empty for a cell
    QRectF frame; // content coordinates, before the transform
    int zIndex = 0; // higher lies above lower
    QTransform transform; // about the frame's centre
    qreal alpha = 1;
    bool hidden = false;

    static LayoutAttributes cell(const IndexPath& path, const QRectF& frame)
    {
        return LayoutAttributes{Category::cell, path, {}, frame};
    }
    static LayoutAttributes supplementaryView(const QString& kind, const IndexPath& path, const QRectF& frame)
    {
        return LayoutAttributes{Category::supplementaryView, path, kind, frame};
    }

    // Where the element shows: the frame with the transform applied about its centre (the
    // bounding rectangle, for a transform that rotates).
    QRectF displayedFrame() const
    {
        if (transform.type() <= QTransform::TxTranslate) // the common case, at every scroll step
            return frame.translated(transform.dx(), transform.dy());
        const QPointF centre = frame.center();
        const QTransform about = QTransform::fromTranslate(-centre.x(), -centre.y()) * transform
            * QTransform::fromTranslate(centre.x(), centre.y());
        return about.mapRect(frame);
    }
};

} // namespace kit
