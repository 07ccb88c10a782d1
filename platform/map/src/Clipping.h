#pragma once

#include <QPainterPath>
#include <QPointF>
#include <QRectF>

#include <span>
#include <vector>

namespace map::detail {

// The ring clipped to `rect` (Sutherland-Hodgman): still one closed ring, with edges along
// the rectangle where the ring left it. `scratch` is working space.
void clipRing(std::span<const QPointF> ring, const QRectF& rect, std::vector<QPointF>& out,
              std::vector<QPointF>& scratch);

// Appends the pieces of the line inside `rect` to `path` as open subpaths.
void addClippedLine(QPainterPath& path, std::span<const QPointF> line, const QRectF& rect);

} // namespace map::detail
