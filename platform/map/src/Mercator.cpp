/*
 * These functions map latitude and longitude to Web Mercator coordinates on a unit square and
 * back. In that square, x runs from 0 at −180° to 1 at 180°, and y runs from 0 at the top to 1 at
 * the bottom, with the equator at 0.5. Latitudes are clamped to ±kMaxLatitude both ways, which
 * keeps the tangent and logarithm finite.
 */
#include "map/Mercator.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace map::mercator {

double clampLatitude(double latitude)
{
    return std::clamp(latitude, -kMaxLatitude, kMaxLatitude);
}

double wrapLongitude(double longitude)
{
    // fmod keeps the sign of its dividend, so negative results are lifted by 360. For example,
    // −190 gives fmod(−10, 360) = −10, then 350, then 170; 180 itself wraps to −180.
    const double wrapped = std::fmod(longitude + 180.0, 360.0);
    return (wrapped < 0 ? wrapped + 360.0 : wrapped) - 180.0;
}

QPointF toUnit(const LatLng& coordinate)
{
    constexpr double pi = std::numbers::pi;
    const double latitude = clampLatitude(coordinate.latitude) * pi / 180.0;
    const double x = (coordinate.longitude + 180.0) / 360.0;
    const double y = 0.5 - std::log(std::tan(pi / 4 + latitude / 2)) / (2 * pi);
    return {x, y};
}

LatLng fromUnit(const QPointF& unit)
{
    constexpr double pi = std::numbers::pi;
    const double latitude = std::atan(std::sinh(pi * (1 - 2 * unit.y()))) * 180.0 / pi;
    return {clampLatitude(latitude), unit.x() * 360.0 - 180.0};
}

} // namespace map::mercator
