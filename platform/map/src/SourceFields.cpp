/*
 * Checks the source fields that style sources and TileJSON documents share: finite numbers, web
 * tile addresses and bounding boxes.
 */
#include "SourceFields.h"

#include "map/Mercator.h"

#include <QJsonArray>
#include <QRegularExpression>
#include <QUrl>

#include <algorithm>
#include <cmath>

namespace map::detail {

std::optional<double> finiteNumber(const QJsonValue& value)
{
    if (!value.isDouble() || !std::isfinite(value.toDouble()))
        return std::nullopt;
    return value.toDouble();
}

bool isWebAddress(QString pattern)
{
    static const QRegularExpression placeholder(QStringLiteral("\\{[A-Za-z0-9_-]+\\}"));
    // Placeholders are filled with "0" so that a tile template can parse as a URL in strict mode,
    // where braces would otherwise fail.
    pattern.replace(placeholder, QStringLiteral("0"));
    const QUrl url(pattern, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
        && !url.host().isEmpty();
}

std::optional<CoordinateBounds> readBounds(const QJsonValue& value)
{
    const QJsonArray array = value.toArray();
    if (array.size() != 4)
        return std::nullopt;
    double edges[4];
    for (int i = 0; i < 4; ++i) {
        const auto edge = finiteNumber(array.at(i));
        if (!edge)
            return std::nullopt;
        edges[i] = *edge;
    }
    // Longitudes are clamped to ±180, and latitudes to what the Mercator projection shows.
    const double west = std::clamp(edges[0], -180.0, 180.0);
    double east = std::clamp(edges[2], -180.0, 180.0);
    const double south = mercator::clampLatitude(edges[1]);
    const double north = mercator::clampLatitude(edges[3]);
    // A box across the antimeridian moves its east edge past 180: west 170 with east -170 gives
    // east 190.
    if (east < west)
        east += 360;
    // Only a box with equal edges reaches here, since the shift above already ordered longitudes.
    // [10, 0, 10, 5] has no width and is refused.
    if (!(south < north) || !(west < east))
        return std::nullopt;
    return CoordinateBounds{.southwest = {south, west}, .northeast = {north, east}};
}

} // namespace map::detail
