#pragma once

#include "map/CacheLimits.h"
#include "map/CameraOptions.h"
#include "map/StyleLoader.h"

#include <QByteArray>
#include <QString>

namespace map {

// What a map view starts with: the style's address (the built-in style, a file path or
// file: URL, or an http(s) address), the camera it first shows, and the User-Agent of every
// request it makes (the style, TileJSON documents and tiles): tile servers ask that it name
// the program, its version and a way to reach its makers; and the bytes its memory caches may
// hold (the process's defaults unless set).
struct MapInitOptions {
    QString styleAddress = kBuiltinStyleAddress;
    CameraOptions camera;
    QByteArray userAgent = "MapView/1.0 (Qt)";
    CacheLimits cacheLimits = CacheLimits::defaults();
};

} // namespace map
