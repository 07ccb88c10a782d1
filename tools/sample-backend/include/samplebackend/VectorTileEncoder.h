#pragma once

#include "map/GeometryType.h"
#include "map/VectorTile.h"

#include <QByteArray>
#include <QPoint>
#include <QString>

#include <optional>
#include <utility>
#include <vector>

namespace samplebackend {

// A feature to encode, in the tile's extent units (y pointing down): points one part, lines one
// part per line string, a polygon its exterior ring and then its holes (one polygon a feature).
struct VectorFeature {
    std::optional<quint64> id;
    map::GeometryType type = map::GeometryType::Point;
    std::vector<std::vector<QPoint>> geometry;
    std::vector<std::pair<QString, map::VectorTileValue>> properties;
};

struct VectorLayer {
    QString name;
    quint32 extent = 4096;
    std::vector<VectorFeature> features;
};

// Writes a Mapbox Vector Tile (version 2) with protozero, each layer's keys and values once in
// its tables. What the format forbids is left out rather than written: repeated points (a
// LineTo that does not move), a ring's closing point, lines of fewer than two points, rings of
// fewer than three or without area, a polygon whose exterior ring is gone, features without
// geometry, empty layers and null values. Rings are turned as the format wants: the exterior
// clockwise on screen, holes the other way. A pure function, for any thread.
QByteArray encodeVectorTile(const std::vector<VectorLayer>& layers);

} // namespace samplebackend
