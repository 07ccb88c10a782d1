#pragma once

#include "map/CameraOptions.h"

namespace app {

// A camera centred on `center` at `zoom`, facing north, not tilted, without padding.
inline map::CameraOptions northUpCamera(const map::LatLng& center, double zoom)
{
    map::CameraOptions camera;
    camera.center = center;
    camera.padding = map::EdgeInsets{};
    camera.zoom = zoom;
    camera.bearing = 0;
    camera.pitch = 0;
    return camera;
}

} // namespace app
