#pragma once

#include <QPointF>
#include <QRectF>

#include <span>
#include <vector>

namespace map {

// The ring clipped to `rect` (Sutherland-Hodgman): still one closed ring, with edges along
// the rectangle where the ring left it; empty when nothing of it is inside. `scratch` is
// working space.
void clipRing(std::span<const QPointF> ring, const QRectF& rect, std::vector<QPointF>& out,
              std::vector<QPointF>& scratch);

// The part of the segment from `a` to `b` inside `rect` (Liang-Barsky), moving the ends that
// lie outside onto its edges; false when none is.
bool clipSegment(QPointF& a, QPointF& b, const QRectF& rect);

// The pieces of the line inside `rect`, each with its ends on the rectangle's edges where it
// was cut.
std::vector<std::vector<QPointF>> clipLine(std::span<const QPointF> line, const QRectF& rect);

} // namespace map
