#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QPointF>
#include <QRectF>

#include <vector>

namespace map {

// One geographic feature with its geometry on the Mercator unit square (see mercator::toUnit).
// A polygon's parts are its rings, outer rings turning one way and holes the other (so the
// non-zero winding rule fills them); a line's parts are its line strings.
struct Feature {
    enum class Kind { Point, Line, Polygon };
    // Points per stretch of a part that has a box of its own in `stretchBounds`.
    static constexpr std::size_t kStretch = 64;

    Kind kind = Kind::Point;
    std::vector<std::vector<QPointF>> parts;
    QRectF bounds; // of all parts, on the unit square
    // Per part, the box of each stretch: stretch i runs from point i * kStretch to the
    // kStretch-th point after it (or the last), so neighbours share one point. They let a
    // small tile of a large shape skip the points far from it.
    std::vector<std::vector<QRectF>> stretchBounds;
    QJsonObject properties;
    // The "id" member of the GeoJSON feature, a number or a string; undefined when it has none.
    QJsonValue id = QJsonValue::Undefined;
};

// Immutable once made, so any number of threads may read it.
struct FeatureCollection {
    std::vector<Feature> features;
    qint64 pointCount = 0;
};

} // namespace map
