#pragma once

#include "map/CoordinateBounds.h"

#include <QJsonValue>
#include <QString>

#include <optional>

// Fields that style sources and TileJSON documents share.
namespace map::detail {

// The number, when it is a finite one.
std::optional<double> finiteNumber(const QJsonValue& value);

// Tiles and TileJSON documents come from the web only: an http(s) address with a host once the
// placeholders ({z}, {x}, {y}, {quadkey}, {bbox-epsg-3857} ...) are filled.
bool isWebAddress(QString pattern);

// [west, south, east, north] in degrees, clamped to the world the map shows; a box across the
// antimeridian (west east of east) gets its east edge beyond 180 degrees. Nothing for a box
// without area or a value of another shape.
std::optional<CoordinateBounds> readBounds(const QJsonValue& value);

} // namespace map::detail
