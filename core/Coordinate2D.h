#pragma once

namespace core {

// A point on the earth in degrees.
struct Coordinate2D {
    double latitude = 0;
    double longitude = 0;

    friend bool operator==(const Coordinate2D&, const Coordinate2D&) = default;
};

} // namespace core
