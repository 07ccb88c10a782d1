#pragma once

#include "map/CameraOptions.h"
#include "map/StyleLoader.h"

#include <QString>

namespace map {

// What a map view starts with: the style's address (the built-in style, a file path or
// file: URL, or an http(s) address) and the camera it first shows.
struct MapInitOptions {
    QString styleAddress = kBuiltinStyleAddress;
    CameraOptions camera;
};

} // namespace map
