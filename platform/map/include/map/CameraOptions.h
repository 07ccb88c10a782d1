#pragma once

#include "map/EdgeInsets.h"
#include "map/LatLng.h"

#include <optional>

namespace map {

// A change of the camera: each present field replaces the camera's value, absent ones stay.
struct CameraOptions {
    std::optional<LatLng> center;
    std::optional<EdgeInsets> padding;
    std::optional<double> zoom;
    std::optional<double> bearing;
    std::optional<double> pitch;

    friend bool operator==(const CameraOptions&, const CameraOptions&) = default;
};

} // namespace map
