/*
 * Presents a parsed GeoJSON Feature to expression evaluation: its kind maps to a geometry type,
 * and its id and properties convert from JSON on each request, with absent keys giving null.
 */
#include "map/GeoJsonFeatureAccess.h"

namespace map {

GeometryType GeoJsonFeatureAccess::geometryType() const
{
    switch (m_feature.kind) {
    case Feature::Kind::Point:
        return GeometryType::Point;
    case Feature::Kind::Line:
        return GeometryType::LineString;
    case Feature::Kind::Polygon:
        return GeometryType::Polygon;
    }
    return GeometryType::Unknown;
}

ExpressionValue GeoJsonFeatureAccess::id() const
{
    return ExpressionValue::fromJson(m_feature.id);
}

ExpressionValue GeoJsonFeatureAccess::property(QStringView key) const
{
    return ExpressionValue::fromJson(m_feature.properties.value(key));
}

bool GeoJsonFeatureAccess::hasProperty(QStringView key) const
{
    return m_feature.properties.contains(key);
}

} // namespace map
