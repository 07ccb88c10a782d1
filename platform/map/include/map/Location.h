#pragma once

#include "map/LatLng.h"

#include <optional>

namespace map {

// A position report for the location puck.
struct Location {
    LatLng coordinate;
    // Radius in metres of the circle in which the position lies; negative when unknown.
    double horizontalAccuracy = -1;
    // Direction of travel in degrees clockwise from north, when moving.
    std::optional<double> course;

    friend bool operator==(const Location&, const Location&) = default;
};

} // namespace map
