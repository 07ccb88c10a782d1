#pragma once

namespace map {

// A geographic coordinate in degrees (WGS 84).
struct LatLng {
    double latitude = 0;
    double longitude = 0;

    friend bool operator==(const LatLng&, const LatLng&) = default;
};

} // namespace map
