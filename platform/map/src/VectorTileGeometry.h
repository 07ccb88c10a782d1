#pragma once

#include "map/GeometryType.h"

#include <QPoint>

#include <vector>

namespace map::detail {

// Where a layer's coordinates may lie, on both axes.
struct GeometryBounds {
    qint64 min = 0;
    qint64 max = 0;
};

// Decodes the packed command integers of a feature's geometry (`data`, `size` bytes) into
// parts (see VectorTileFeature::geometry), refusing the tile (VectorTileRefusal) for a command
// sequence its type does not allow, a count beyond the integers left, a LineTo that does not
// move, or a coordinate outside `bounds`. `pointsLeft` is the tile's remaining point budget.
void decodeGeometry(const char* data, std::size_t size, GeometryType type, const GeometryBounds& bounds,
                    qint64& pointsLeft, std::vector<std::vector<QPoint>>& parts);

} // namespace map::detail
