#pragma once

#include "map/StyleFilter.h"
#include "map/StyleLayerProperties.h"

#include <QString>

namespace map {

// One layer of a style: what it draws (its type), from which source and, for a vector source,
// which of the tile's layers (`sourceLayer`), at which zooms, for which features (`filter`) and
// how (`paint`, `layout`). A background layer has no source.
struct StyleLayer {
    enum class Type { Background, Fill, Line, Circle, Symbol, Raster };

    QString id;
    Type type = Type::Background;
    QString source;
    QString sourceLayer;
    double minZoom = 0;
    double maxZoom = 24;
    bool visible = true;
    StyleFilter filter;
    StylePaint paint;
    StyleLayout layout;

    // Whether the layer draws at `zoom` (minzoom inclusive, maxzoom exclusive).
    bool showsAt(double zoom) const { return visible && zoom >= minZoom && zoom < maxZoom; }
};

} // namespace map
