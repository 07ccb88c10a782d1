#pragma once

#include "map/Style.h"
#include "map/TileId.h"

#include <QString>

namespace map {

// The address of `tile` (x within [0, 2^z)) from one of a source's address templates, with
// its tokens filled in:
//   {z} {x} {y}      the tile; {y} counts from the south edge for Scheme::Tms
//   {quadkey}        the tile's quadtree key (z digits, none at level 0)
//   {bbox-epsg-3857} west,south,east,north of the tile in Web Mercator metres
//   {ratio}          "@2x" for a device pixel ratio of 1.5 or more, else nothing
//   {prefix}         hexadecimal digits of x mod 16 and {y} mod 16
QString tileAddress(const QString& pattern, const TileId& tile, StyleSource::Scheme scheme, qreal devicePixelRatio);

// Whether tiles from these templates come in twice their size: every template has {ratio}
// and the device's pixel ratio is 1.5 or more.
bool servesDenseTiles(const QStringList& patterns, qreal devicePixelRatio);

} // namespace map
