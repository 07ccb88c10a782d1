/*
 * Parses the JSON params of a photos request into a PhotosQuery. It checks fields in a fixed order
 * and returns the first error found. The order is: z within its bounds, the boolean localWork, a
 * GeoJSON Polygon with one closed ring, then year and year2 with year not after year2. Each
 * message names the field at fault.
 */
#include "samplebackend/PhotosQuery.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>
#include <limits>

namespace samplebackend {

namespace {

// Boxes that the map enlarges around a zoomed-out view may run past the poles and the
// antimeridian; anything beyond one more turn is not a place.
constexpr double maxAbsLng = 540.0;
constexpr double maxAbsLat = 180.0;

base::Error invalid(const QString& text)
{
    return base::Error("samplebackend.params", 1, text);
}

base::Result<int> readInt(const QJsonObject& object, const QString& key)
{
    const QJsonValue value = object.value(key);
    // Missing and wrongly typed values get separate messages; null counts as present and gets the
    // "whole number" one.
    if (value.isUndefined())
        return base::failure(invalid(QString("params: \"%1\" is missing").arg(key)));
    // The NaN fallback, returned for any non-number, fails the finite test. Together the checks
    // accept 5 or 5.0 but refuse "5", 5.5, true and values beyond int such as 3e9.
    const double number = value.toDouble(std::numeric_limits<double>::quiet_NaN());
    if (!value.isDouble() || !std::isfinite(number) || number != std::trunc(number)
        || number < std::numeric_limits<int>::min() || number > std::numeric_limits<int>::max())
        return base::failure(invalid(QString("params: \"%1\" must be a whole number").arg(key)));
    return static_cast<int>(number);
}

base::Result<GeoPoint> readPosition(const QJsonValue& value, qsizetype index)
{
    const QJsonArray pair = value.toArray();
    // Exactly two numbers are needed, so a third coordinate such as altitude is refused.
    if (!value.isArray() || pair.size() != 2 || !pair[0].isDouble() || !pair[1].isDouble())
        return base::failure(invalid(QString("params: position %1 of the ring must be [longitude, latitude]").arg(index)));
    const GeoPoint point{pair[0].toDouble(), pair[1].toDouble()};
    if (!std::isfinite(point.lng) || !std::isfinite(point.lat))
        return base::failure(invalid(QString("params: position %1 of the ring is not a finite number").arg(index)));
    // The limits allow one extra turn either way, e.g. longitude 370 passes but 541 does not.
    if (std::abs(point.lng) > maxAbsLng || std::abs(point.lat) > maxAbsLat)
        return base::failure(invalid(QString("params: position %1 of the ring is out of range").arg(index)));
    return point;
}

base::Result<Polygon> readPolygon(const QJsonObject& params)
{
    const QJsonValue geometryValue = params.value("geometry");
    if (geometryValue.isUndefined())
        return base::failure(invalid("params: \"geometry\" is missing"));
    if (!geometryValue.isObject())
        return base::failure(invalid("params: \"geometry\" must be a GeoJSON object"));
    const QJsonObject geometry = geometryValue.toObject();
    if (geometry.value("type") != QJsonValue("Polygon"))
        return base::failure(invalid("params: \"geometry\" must be of type \"Polygon\""));
    const QJsonValue rings = geometry.value("coordinates");
    // Only an outer ring is accepted; a polygon with holes has more than one ring and is refused.
    if (!rings.isArray() || rings.toArray().size() != 1 || !rings.toArray()[0].isArray())
        return base::failure(invalid("params: the polygon's \"coordinates\" must hold exactly one ring"));
    const QJsonArray ring = rings.toArray()[0].toArray();
    // A closed triangle already needs four positions, since the first is repeated at the end.
    if (ring.size() < 4)
        return base::failure(invalid("params: the polygon ring needs at least 4 positions"));
    std::vector<GeoPoint> points;
    points.reserve(static_cast<std::size_t>(ring.size()));
    for (qsizetype i = 0; i < ring.size(); ++i) {
        auto point = readPosition(ring[i], i);
        if (!point)
            return base::failure(point.error());
        points.push_back(*point);
    }
    if (points.front() != points.back())
        return base::failure(invalid("params: the polygon ring is not closed (the last position must equal the first)"));
    return Polygon(std::move(points));
}

} // namespace

base::Result<PhotosQuery> PhotosQuery::parse(const QByteArray& params)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(params, &error);
    // The offset is the position in the bytes where parsing stopped.
    if (error.error != QJsonParseError::NoError)
        return base::failure(invalid(QString("params is not valid JSON: %1 at offset %2").arg(error.errorString()).arg(error.offset)));
    if (!document.isObject())
        return base::failure(invalid("params must be a JSON object"));
    const QJsonObject object = document.object();

    PhotosQuery query;
    auto zoom = readInt(object, "z");
    if (!zoom)
        return base::failure(zoom.error());
    if (*zoom < minZoom || *zoom > maxZoom)
        return base::failure(invalid(QString("params: \"z\" must be between %1 and %2").arg(minZoom).arg(maxZoom)));
    query.zoom = *zoom;

    const QJsonValue localWork = object.value("localWork");
    // isBool is false both when the key is missing and when it has another type; isUndefined tells
    // the two apart for the message.
    if (!localWork.isBool())
        return base::failure(invalid(localWork.isUndefined() ? QString("params: \"localWork\" is missing")
                                                             : QString("params: \"localWork\" must be true or false")));
    query.localWork = localWork.toBool();

    auto polygon = readPolygon(object);
    if (!polygon)
        return base::failure(polygon.error());
    query.polygon = std::move(*polygon);

    auto year = readInt(object, "year");
    if (!year)
        return base::failure(year.error());
    auto year2 = readInt(object, "year2");
    if (!year2)
        return base::failure(year2.error());
    // Equal years pass; only year after year2 fails.
    if (*year > *year2)
        return base::failure(invalid("params: \"year\" must not be after \"year2\""));
    query.year = *year;
    query.year2 = *year2;
    return query;
}

} // namespace samplebackend
