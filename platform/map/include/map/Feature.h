#pragma once

#include <QJsonObject>
#include <QPointF>
#include <QRectF>

#include <vector>

namespace map {

// One geographic feature with its geometry on the Mercator unit square (see mercator::toUnit).
// A polygon's parts are its rings, outer rings turning one way and holes the other (so the
// non-zero winding rule fills them); a line's parts are its line strings.
struct Feature {
    enum class Kind { Point, Line, Polygon };

    Kind kind = Kind::Point;
    std::vector<std::vector<QPointF>> parts;
    QRectF bounds; // of all parts, on the unit square
    QJsonObject properties;
};

// Immutable once made, so any number of threads may read it.
struct FeatureCollection {
    std::vector<Feature> features;
    qint64 pointCount = 0;
};

} // namespace map
