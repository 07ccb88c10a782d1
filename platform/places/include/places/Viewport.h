#pragma once

#include "places/Coordinate.h"

namespace places {

// The area that shows a place: its south-west (`low`) and north-east (`high`) corners. When
// the area crosses the antimeridian, low.longitude is greater than high.longitude.
struct Viewport {
    Coordinate low;
    Coordinate high;

    bool crossesAntimeridian() const { return low.longitude > high.longitude; }

    friend bool operator==(const Viewport&, const Viewport&) = default;
};

} // namespace places
