#pragma once

namespace map {

// Distances in view points from the view's edges, inside which the camera's centre and a
// fitted camera's coordinates are placed.
struct EdgeInsets {
    double top = 0;
    double left = 0;
    double bottom = 0;
    double right = 0;

    friend bool operator==(const EdgeInsets&, const EdgeInsets&) = default;
};

} // namespace map
