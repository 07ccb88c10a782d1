#pragma once

#include "map/Clipping.h"

#include <QPainterPath>

namespace map::detail {

using map::clipRing;

// Appends the pieces of the line inside `rect` to `path` as open subpaths.
void addClippedLine(QPainterPath& path, std::span<const QPointF> line, const QRectF& rect);

} // namespace map::detail
