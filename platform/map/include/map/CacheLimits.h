#pragma once

#include <QtGlobal>

namespace map {

// The bytes a map view's memory caches may hold:
// - tileBytes: the rendered tiles of each group of vector layers and of each raster source. A
//   view that needs more still keeps every tile it shows (a raster source raises its bound to
//   its view and half as much again);
// - markerImageBytes: the point annotations' images converted for the screen, past which
//   those no list drawn in the last frame uses are dropped;
// - vectorTileBytes: the decoded tiles of each vector source (tiles in view are always kept).
// New MapInitOptions take the process's defaults, which the program sets once at start from
// its memory budget.
struct CacheLimits {
    qint64 tileBytes = 128LL * 1024 * 1024;
    qint64 markerImageBytes = 64LL * 1024 * 1024;
    qint64 vectorTileBytes = 96LL * 1024 * 1024;

    static CacheLimits defaults();
    static void setDefaults(const CacheLimits& limits);
};

} // namespace map
