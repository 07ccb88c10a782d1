#pragma once

#include "map/Feature.h"

#include <QPointF>
#include <QRectF>

#include <algorithm>
#include <span>
#include <vector>

namespace map::detail {

// The box around `points` (a point's box has no area but is not empty), which must not be empty.
inline QRectF boundsOf(std::span<const QPointF> points)
{
    double minX = points[0].x();
    double minY = points[0].y();
    double maxX = minX;
    double maxY = minY;
    for (const auto& point : points) {
        minX = std::min(minX, point.x());
        minY = std::min(minY, point.y());
        maxX = std::max(maxX, point.x());
        maxY = std::max(maxY, point.y());
    }
    return QRectF(QPointF(minX, minY), QPointF(maxX, maxY));
}

// Fills in the feature's bounds and the bounds of the stretches of its parts.
inline void measure(Feature& feature)
{
    feature.bounds = QRectF();
    feature.stretchBounds.clear();
    bool first = true;
    for (const auto& part : feature.parts) {
        if (part.empty()) {
            feature.stretchBounds.emplace_back();
            continue;
        }
        std::vector<QRectF> stretches;
        for (std::size_t start = 0; start + 1 < part.size(); start += Feature::kStretch) {
            const std::size_t end = std::min(start + Feature::kStretch, part.size() - 1);
            stretches.push_back(boundsOf(std::span(part).subspan(start, end - start + 1)));
        }
        const QRectF box = boundsOf(part);
        feature.bounds = first ? box
                               : QRectF(QPointF(std::min(box.left(), feature.bounds.left()), std::min(box.top(), feature.bounds.top())),
                                        QPointF(std::max(box.right(), feature.bounds.right()),
                                                std::max(box.bottom(), feature.bounds.bottom())));
        first = false;
        feature.stretchBounds.push_back(std::move(stretches));
    }
}

// Turns the rings of one polygon, parts[first] its outer ring and the rest up to the end
// its holes, so that outer rings run one way and holes the other: then the non-zero
// winding rule fills any number of polygons, overlapping or not, with their holes.
inline void orientPolygon(std::vector<std::vector<QPointF>>& parts, std::size_t first)
{
    for (std::size_t i = first; i < parts.size(); ++i) {
        auto& ring = parts[i];
        double area = 0;
        for (std::size_t j = 0, k = ring.size() - 1; j < ring.size(); k = j++)
            area += (ring[k].x() - ring[j].x()) * (ring[k].y() + ring[j].y());
        if ((area > 0) != (i == first))
            std::reverse(ring.begin(), ring.end());
    }
}

// Whether two boxes overlap or touch (boxes without area count).
inline bool touches(const QRectF& a, const QRectF& b)
{
    return a.left() <= b.right() && b.left() <= a.right() && a.top() <= b.bottom() && b.top() <= a.bottom();
}

} // namespace map::detail
