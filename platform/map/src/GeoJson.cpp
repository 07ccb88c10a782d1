/*
 * Parses GeoJSON into a FeatureCollection whose coordinates are Mercator unit points. The byte
 * overload reads JSON under size and depth caps, then a Reader takes the top-level object, which
 * may be a FeatureCollection, a single Feature or a bare geometry. Each geometry becomes one
 * Feature, and a GeometryCollection becomes one Feature per member, with point lists as parts.
 * Polygon rings are oriented and each feature is measured before it is stored. The Reader counts
 * features and points against the limits as it goes, and a too-large code, once recorded, outlasts
 * the invalid codes raised as the failure unwinds.
 */
#include "map/GeoJson.h"

#include "FeatureBounds.h"
#include "JsonReading.h"
#include "map/Errors.h"
#include "map/Mercator.h"

#include <QJsonArray>

#include <cmath>

namespace map {

namespace {

// GeoJSON nests at most: collection > features > feature > geometry > coordinates (4 levels).
constexpr int kMaxDepth = 16;

// Used once: read() fills m_collection, then take() moves it out.
class Reader {
public:
    explicit Reader(const GeoJsonLimits& limits) : m_limits(limits) {}

    bool read(const QJsonObject& object)
    {
        // A missing or unknown type reaches readGeometry, which rejects any type it does not list.
        const auto type = object.value(QLatin1String("type")).toString();
        if (type == QLatin1String("FeatureCollection")) {
            const auto features = object.value(QLatin1String("features"));
            if (!features.isArray())
                return fail(ErrorCode::GeoJsonInvalid);
            // One bad feature fails the whole collection.
            for (const auto& feature : features.toArray()) {
                if (!feature.isObject() || !readFeature(feature.toObject()))
                    return fail(ErrorCode::GeoJsonInvalid);
            }
            return true;
        }
        if (type == QLatin1String("Feature"))
            return readFeature(object);
        // A bare geometry has no properties and no id.
        return readGeometry(object, {});
    }

    FeatureCollection take() { return std::move(m_collection); }
    ErrorCode error() const { return m_error; }

private:
    bool fail(ErrorCode code)
    {
        // m_error starts as GeoJsonInvalid, so the first other code passed here is kept through
        // the outer calls that unwind the failure.
        if (m_error == ErrorCode::GeoJsonInvalid)
            m_error = code;
        return false;
    }

    bool readFeature(const QJsonObject& feature)
    {
        if (feature.value(QLatin1String("type")).toString() != QLatin1String("Feature"))
            return fail(ErrorCode::GeoJsonInvalid);
        const auto geometry = feature.value(QLatin1String("geometry"));
        // An explicit null geometry is skipped without adding a feature; a missing geometry is not
        // an object and fails.
        if (geometry.isNull())
            return true;
        if (!geometry.isObject())
            return fail(ErrorCode::GeoJsonInvalid);
        QJsonValue id = feature.value(QLatin1String("id"));
        // Ids that are neither strings nor numbers are dropped.
        if (!id.isString() && !id.isDouble())
            id = QJsonValue::Undefined;
        // Properties that are not an object become an empty object.
        return readGeometry(geometry.toObject(), feature.value(QLatin1String("properties")).toObject(), id);
    }

    bool readGeometry(const QJsonObject& geometry, const QJsonObject& properties, const QJsonValue& id = {})
    {
        const auto type = geometry.value(QLatin1String("type")).toString();
        if (type == QLatin1String("GeometryCollection")) {
            for (const auto& member : geometry.value(QLatin1String("geometries")).toArray()) {
                // Nested GeometryCollections are rejected; each member becomes its own feature and
                // shares the properties and id.
                if (!member.isObject() || member.toObject().value(QLatin1String("type")) == QLatin1String("GeometryCollection")
                    || !readGeometry(member.toObject(), properties, id))
                    return fail(ErrorCode::GeoJsonInvalid);
            }
            return true;
        }
        const auto coordinates = geometry.value(QLatin1String("coordinates"));
        Feature feature;
        feature.properties = properties;
        if (!id.isNull())
            feature.id = id;
        bool ok = false;
        if (type == QLatin1String("Point")) {
            feature.kind = Feature::Kind::Point;
            // The single position is wrapped in an array so that readPart sees a list of one.
            ok = readPart({coordinates}, feature, 1);
        } else if (type == QLatin1String("MultiPoint")) {
            feature.kind = Feature::Kind::Point;
            ok = readPart(coordinates.toArray(), feature, 1);
        } else if (type == QLatin1String("LineString")) {
            feature.kind = Feature::Kind::Line;
            // Lines need at least 2 positions; polygon rings need 4, a closed triangle whose first
            // point is repeated.
            ok = readPart(coordinates.toArray(), feature, 2);
        } else if (type == QLatin1String("MultiLineString")) {
            feature.kind = Feature::Kind::Line;
            ok = readParts(coordinates.toArray(), feature, 2);
        } else if (type == QLatin1String("Polygon")) {
            feature.kind = Feature::Kind::Polygon;
            ok = readPolygon(coordinates, feature);
        } else if (type == QLatin1String("MultiPolygon")) {
            feature.kind = Feature::Kind::Polygon;
            ok = true;
            // All rings of a MultiPolygon go into one feature's parts, and each polygon is
            // oriented from its own first ring.
            for (const auto& polygon : coordinates.toArray())
                ok = ok && readPolygon(polygon, feature);
        }
        // An unknown geometry type leaves ok false.
        if (!ok)
            return fail(ErrorCode::GeoJsonInvalid);
        // The count includes this feature, so with maxFeatures 2 the third feature fails.
        if (++m_featureCount > m_limits.maxFeatures)
            return fail(ErrorCode::GeoJsonTooLarge);
        detail::measure(feature);
        m_collection.features.push_back(std::move(feature));
        return true;
    }

    bool readPolygon(const QJsonValue& rings, Feature& feature)
    {
        // The index of this polygon's outer ring, so that orientPolygon touches only the rings
        // just added.
        const std::size_t first = feature.parts.size();
        if (!rings.isArray() || rings.toArray().isEmpty() || !readParts(rings.toArray(), feature, 4))
            return false;
        detail::orientPolygon(feature.parts, first);
        return true;
    }

    bool readParts(const QJsonArray& parts, Feature& feature, int minPoints)
    {
        for (const auto& part : parts) {
            if (!part.isArray() || !readPart(part.toArray(), feature, minPoints))
                return false;
        }
        return true;
    }

    bool readPart(const QJsonArray& positions, Feature& feature, int minPoints)
    {
        if (positions.size() < minPoints)
            return false;
        // A whole part is counted before its positions are read, so an oversized part fails before
        // any conversion.
        m_collection.pointCount += positions.size();
        if (m_collection.pointCount > m_limits.maxPoints)
            return fail(ErrorCode::GeoJsonTooLarge);
        std::vector<QPointF> part;
        part.reserve(std::size_t(positions.size()));
        for (const auto& position : positions) {
            const auto pair = position.toArray();
            // Values beyond the first two, such as altitude, are ignored.
            if (pair.size() < 2 || !pair.at(0).isDouble() || !pair.at(1).isDouble())
                return false;
            const double longitude = pair.at(0).toDouble();
            const double latitude = pair.at(1).toDouble();
            if (!std::isfinite(longitude) || !std::isfinite(latitude))
                return false;
            // toUnit takes latitude first, while GeoJSON positions put longitude first.
            const QPointF unit = mercator::toUnit({latitude, longitude});
            part.push_back(unit);
        }
        feature.parts.push_back(std::move(part));
        return true;
    }

    GeoJsonLimits m_limits;
    FeatureCollection m_collection;
    qint64 m_featureCount = 0;
    ErrorCode m_error = ErrorCode::GeoJsonInvalid;
};

} // namespace

base::Result<FeatureCollection> parseGeoJson(const QJsonValue& data, const GeoJsonLimits& limits)
{
    if (!data.isObject())
        return base::failure(makeError(ErrorCode::GeoJsonInvalid));
    Reader reader(limits);
    if (!reader.read(data.toObject()))
        return base::failure(makeError(reader.error()));
    return reader.take();
}

base::Result<FeatureCollection> parseGeoJson(const QByteArray& bytes, const GeoJsonLimits& limits)
{
    auto document = detail::readJson(bytes, limits.maxBytes, kMaxDepth, ErrorCode::GeoJsonTooLarge,
                                     ErrorCode::GeoJsonInvalid);
    if (!document)
        return base::failure(document.error());
    // A non-object document becomes a null value, which the overload above rejects as invalid.
    return parseGeoJson(document->isObject() ? QJsonValue(document->object()) : QJsonValue(), limits);
}

} // namespace map
