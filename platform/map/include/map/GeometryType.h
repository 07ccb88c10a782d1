#pragma once

#include <QString>

namespace map {

// The kind of a feature's geometry, as a vector tile stores it and as style expressions
// name it ("geometry-type"). Multi-part geometries have the kind of their parts.
enum class GeometryType { Unknown, Point, LineString, Polygon };

// "Point", "LineString", "Polygon", or "Unknown".
inline QString geometryTypeName(GeometryType type)
{
    switch (type) {
    case GeometryType::Point:
        return QStringLiteral("Point");
    case GeometryType::LineString:
        return QStringLiteral("LineString");
    case GeometryType::Polygon:
        return QStringLiteral("Polygon");
    case GeometryType::Unknown:
        break;
    }
    return QStringLiteral("Unknown");
}

} // namespace map
