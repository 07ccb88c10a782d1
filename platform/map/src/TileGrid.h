#pragma once

#include "map/TileId.h"
#include "map/Transform.h"

#include <QImage>
#include <QPainter>

#include <functional>
#include <optional>
#include <vector>

namespace map::detail {

// The tile level whose tiles of `tilePoints` show a map at `zoom` closest to their own size.
int tileLevel(double zoom, int tilePoints);

// The tiles of `level` covering the view of `transform`, nearest the centre first; x is not
// wrapped (a view across the antimeridian lists x < 0 or x >= 2^z).
std::vector<TileId> visibleTiles(const Transform& transform, int level);

// The tile with x moved into [0, 2^z).
TileId wrapped(const TileId& tile);

// Marks a premultiplied image without a single see-through pixel as opaque (the same bytes
// read as RGB32), so that drawing it is a plain copy of its lines rather than a blend.
void markOpaque(QImage& image);

// Draws `tiles` (all of one level) into `painter`, whose coordinates are the view's points.
// `find` gives a tile's image when it has one; a tile without one is handed to `missing`
// and its nearest ancestor that `find` knows stands in for it, cropped and scaled.
// Returns whether every tile was drawn from its own image.
bool composeTiles(QPainter& painter, const Transform& transform, const std::vector<TileId>& tiles,
                  const std::function<std::optional<QImage>(const TileId&)>& find,
                  const std::function<void(const TileId&)>& missing, qreal opacity = 1);

} // namespace map::detail
