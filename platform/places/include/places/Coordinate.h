#pragma once

namespace places {

// A point on the earth in degrees (WGS 84).
struct Coordinate {
    double latitude = 0;
    double longitude = 0;

    // Finite, latitude within ±90 and longitude within ±180.
    bool isValid() const;

    friend bool operator==(const Coordinate&, const Coordinate&) = default;
};

} // namespace places
