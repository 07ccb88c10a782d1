#pragma once

#include "map/LatLng.h"

namespace map {

// A latitude and longitude box. The east edge may lie beyond 180 degrees when the box
// crosses the antimeridian (west < east always holds).
struct CoordinateBounds {
    LatLng southwest;
    LatLng northeast;

    LatLng northwest() const { return {northeast.latitude, southwest.longitude}; }
    LatLng southeast() const { return {southwest.latitude, northeast.longitude}; }

    friend bool operator==(const CoordinateBounds&, const CoordinateBounds&) = default;
};

} // namespace map
