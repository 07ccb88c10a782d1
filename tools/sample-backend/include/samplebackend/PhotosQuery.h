#pragma once

#include "samplebackend/Polygon.h"

#include "base/Result.h"

#include <QByteArray>

namespace samplebackend {

// The params of "photo.getByBounds" as the client writes them:
// {"z":12,"localWork":false, "geometry":{"type":"Polygon", "coordinates":[[[lng, lat], ...]]},"year":1826,"year2":2000}
struct PhotosQuery {
    static constexpr int minZoom = 0;
    static constexpr int maxZoom = 20;

    int zoom = 0;
    bool localWork = false;
    Polygon polygon{{}};
    int year = 0;
    int year2 = 0;

    // Strict reading: every key present and of its type, one closed ring of at least four
    // finite positions, year <= year2, zoom within minZoom..maxZoom. The error's
    // description is the text for the reply's "message".
    static base::Result<PhotosQuery> parse(const QByteArray& params);
};

} // namespace samplebackend
