#pragma once

#include <QPointF>
#include <QRectF>

#include <algorithm>
#include <limits>
#include <vector>

namespace map::detail {

// The box around all points of `parts` (a point's box has no area but is not empty).
inline QRectF boundsOf(const std::vector<std::vector<QPointF>>& parts)
{
    constexpr double inf = std::numeric_limits<double>::infinity();
    double minX = inf, minY = inf, maxX = -inf, maxY = -inf;
    for (const auto& part : parts) {
        for (const auto& point : part) {
            minX = std::min(minX, point.x());
            minY = std::min(minY, point.y());
            maxX = std::max(maxX, point.x());
            maxY = std::max(maxY, point.y());
        }
    }
    return minX > maxX ? QRectF() : QRectF(QPointF(minX, minY), QPointF(maxX, maxY));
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
