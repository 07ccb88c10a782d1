#pragma once

#include "map/LatLng.h"

namespace map {

// The coordinates under the four corners of a view rectangle, named by the rectangle's
// corners (with a bearing they are not the compass corners of a box). Longitudes are
// continuous with the camera's centre, so they may lie beyond +-180 degrees.
struct CoordinateQuad {
    LatLng topLeft;
    LatLng topRight;
    LatLng bottomLeft;
    LatLng bottomRight;
};

} // namespace map
