/*
 * Builds the request box from the visible bounds: the extremes over all four corners give an
 * axis-aligned box, which is then scaled about its own centre.
 */
#include "app/Scenes/Map/RequestRegion.h"

#include <algorithm>
#include <array>
#include <ranges>

namespace app {

namespace {
// The double nearest the square root of 1.5.
constexpr double kSideFactor = 1.224744871391589;
} // namespace

RequestRegion RequestRegion::around(const map::CoordinateBounds& visible)
{
    const std::array corners{visible.northwest(), visible.northeast, visible.southwest, visible.southeast()};
    const auto [lowLat, highLat] = std::ranges::minmax(corners | std::views::transform(&map::LatLng::latitude));
    const auto [lowLng, highLng] = std::ranges::minmax(corners | std::views::transform(&map::LatLng::longitude));

    const double centreLat = (lowLat + highLat) * 0.5;
    const double centreLng = (lowLng + highLng) * 0.5;
    // Example: latitudes 10 to 20 give centre 15 and half-height 10 × 1.2247 × 0.5 ≈ 6.12, so the
    // box runs from 8.88 to 21.12.
    const double halfLat = (highLat - lowLat) * kSideFactor * 0.5;
    const double halfLng = (highLng - lowLng) * kSideFactor * 0.5;
    return {centreLat - halfLat, centreLat + halfLat, centreLng - halfLng, centreLng + halfLng};
}

} // namespace app
