#include "map/TileJson.h"

#include "JsonReading.h"
#include "map/Errors.h"
#include "map/Mercator.h"

#include <QJsonArray>
#include <QJsonObject>

#include <cmath>

namespace map {

namespace {

constexpr qint64 kMaxBytes = 1024 * 1024;
constexpr int kMaxDepth = 32;
// TileJSON allows levels up to 30; tile ids beyond this have no use on this map.
constexpr double kMaxLevel = 24;

std::optional<double> number(const QJsonValue& value)
{
    if (!value.isDouble() || !std::isfinite(value.toDouble()))
        return std::nullopt;
    return value.toDouble();
}

// A template relative to the document is taken from the document's folder. Resolving
// escapes the braces of the tokens; they are put back.
QString resolved(const QString& pattern, const QUrl& address)
{
    if (!QUrl(pattern).scheme().isEmpty())
        return pattern;
    QString absolute = address.resolved(QUrl(pattern)).toString();
    absolute.replace(QLatin1String("%7B"), QLatin1String("{"), Qt::CaseInsensitive)
        .replace(QLatin1String("%7D"), QLatin1String("}"), Qt::CaseInsensitive);
    return absolute;
}

bool isWebAddress(const QString& pattern)
{
    const QUrl url(pattern);
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
        && !url.host().isEmpty();
}

// [west, south, east, north] in degrees; east beyond 180 when the box crosses the antimeridian.
std::optional<CoordinateBounds> bounds(const QJsonValue& value)
{
    const QJsonArray array = value.toArray();
    if (array.size() != 4)
        return std::nullopt;
    double edges[4];
    for (int i = 0; i < 4; ++i) {
        const auto edge = number(array.at(i));
        if (!edge)
            return std::nullopt;
        edges[i] = *edge;
    }
    const double west = std::clamp(edges[0], -180.0, 180.0);
    double east = std::clamp(edges[2], -180.0, 180.0);
    const double south = mercator::clampLatitude(edges[1]);
    const double north = mercator::clampLatitude(edges[3]);
    if (east < west)
        east += 360;
    if (!(south < north) || !(west < east))
        return std::nullopt;
    return CoordinateBounds{.southwest = {south, west}, .northeast = {north, east}};
}

} // namespace

base::Result<StyleSource> readTileJson(const QByteArray& document, const QUrl& address, StyleSource source)
{
    const auto json = detail::readJson(document, kMaxBytes, kMaxDepth, ErrorCode::SourceUnreadable,
                                       ErrorCode::SourceUnreadable);
    if (!json || !json->isObject())
        return base::failure(makeError(ErrorCode::SourceUnreadable));
    const QJsonObject root = json->object();
    QStringList tiles;
    for (const auto& tile : root.value(QLatin1String("tiles")).toArray()) {
        if (tiles.size() == kMaxTileJsonTemplates)
            break;
        const QString pattern = tile.isString() ? resolved(tile.toString(), address) : QString();
        if (isWebAddress(pattern))
            tiles.append(pattern);
    }
    if (tiles.isEmpty())
        return base::failure(makeError(ErrorCode::SourceUnreadable));
    source.tiles = tiles;
    source.minZoom = std::clamp(number(root.value(QLatin1String("minzoom"))).value_or(0), 0.0, kMaxLevel);
    source.maxZoom = std::clamp(number(root.value(QLatin1String("maxzoom"))).value_or(kMaxLevel), source.minZoom, kMaxLevel);
    source.bounds = bounds(root.value(QLatin1String("bounds")));
    source.scheme = root.value(QLatin1String("scheme")).toString() == QLatin1String("tms") ? StyleSource::Scheme::Tms
                                                                                            : StyleSource::Scheme::Xyz;
    if (const QString attribution = root.value(QLatin1String("attribution")).toString(); !attribution.isEmpty())
        source.attribution = attribution;
    return source;
}

} // namespace map
