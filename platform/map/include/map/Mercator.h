#pragma once

#include "map/LatLng.h"

#include <QPointF>

namespace map::mercator {

// The latitude at which the Web Mercator square ends.
inline constexpr double kMaxLatitude = 85.051128779806592;
// Width of the world in points at zoom 0.
inline constexpr double kWorldSize = 512;

double clampLatitude(double latitude);
// The longitude moved into [-180, 180).
double wrapLongitude(double longitude);

// A coordinate on the unit square: x from 0 (180 W) to 1 (180 E), y from 0 (north edge)
// to 1 (south edge). Latitudes are clamped; longitudes are not wrapped.
QPointF toUnit(const LatLng& coordinate);
LatLng fromUnit(const QPointF& unit);

} // namespace map::mercator
