#pragma once

#include "LayerLook.h"
#include "map/Label.h"
#include "map/StyleLayer.h"
#include "map/TileId.h"
#include "map/VectorTile.h"

#include <QPainterPath>

#include <utility>
#include <vector>

namespace map::detail {

// Where the features of one source tile land in the pixels of one renderer tile: the same tile,
// or a descendant of the source tile (overzoom), which then takes the part of its data in view.
struct VectorTilePlace {
    TileId tile;     // the renderer tile
    TileId dataTile; // the source tile, the renderer tile or an ancestor of it
    int pixels = 256;
    double zoom = 0; // the style zoom of the renderer tile
    qreal ratio = 1;
};

using LookPaths = std::vector<std::pair<FeatureLook, QPainterPath>>;

// The paths of a fill, line or circle layer over one layer of a vector tile, one for each look
// its features have, in the order of the looks' first features.
LookPaths drawVectorLayer(const StyleLayer& style, const VectorTileLayer& layer, const VectorTilePlace& place);

// The labels of a symbol layer over one layer of a vector tile, in placing order, appended to
// `labels`. Returns whether the layer asks for icons (which are not drawn).
bool collectLabels(const StyleLayer& style, const VectorTileLayer& layer, const VectorTilePlace& place,
                   std::vector<Label>& labels);

} // namespace map::detail
