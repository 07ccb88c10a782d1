#pragma once

#include "map/CoordinateBounds.h"
#include "map/LatLng.h"

namespace app {

// The box asked of the archive and subscribed to: the visible box grown by sqrt(1.5) per side
// around the same centre, so it covers 1.5 times the visible area. Neither clamped nor wrapped.
struct RequestRegion {
    double minLat = 0;
    double maxLat = 0;
    double minLng = 0;
    double maxLng = 0;

    static RequestRegion around(const map::CoordinateBounds& visible);

    map::LatLng centre() const { return {(minLat + maxLat) / 2, (minLng + maxLng) / 2}; }
};

} // namespace app
