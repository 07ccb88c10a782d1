#pragma once

#include "map/EdgeInsets.h"
#include "map/LatLng.h"

namespace map {

// Where the camera is: the coordinate shown at the centre of the padded view, the zoom
// (the world is 512 * 2^zoom points wide), the bearing in degrees clockwise from north
// and the pitch in degrees (always 0: the map draws no tilt).
struct CameraState {
    LatLng center;
    EdgeInsets padding;
    double zoom = 0;
    double bearing = 0;
    double pitch = 0;

    friend bool operator==(const CameraState&, const CameraState&) = default;
};

} // namespace map
