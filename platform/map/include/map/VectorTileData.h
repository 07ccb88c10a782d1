#pragma once

#include "map/TileId.h"
#include "map/VectorTile.h"

#include <QString>

#include <map>
#include <memory>

namespace map {

// A decoded tile of a vector source and where it lies: the tile a renderer tile's data comes
// from, or an ancestor of it (drawn clipped and scaled).
struct VectorTileData {
    TileId id;
    std::shared_ptr<const VectorTile> tile;
};

// The vector data one renderer tile is drawn from, by source id.
using VectorTileSet = std::map<QString, VectorTileData>;

} // namespace map
