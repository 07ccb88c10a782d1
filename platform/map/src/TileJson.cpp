/*
 * Reads a TileJSON document into a StyleSource. It parses with byte and depth limits and keeps up
 * to kMaxTileJsonTemplates templates that resolve to web addresses. It clamps the zoom range to
 * [0, kMaxLevel] and takes bounds, scheme and attribution. It fails with SourceUnreadable when the
 * document is not an object or gives no usable template.
 */
#include "map/TileJson.h"

#include "JsonReading.h"
#include "SourceFields.h"
#include "map/Errors.h"

#include <QJsonArray>
#include <QJsonObject>

#include <algorithm>

namespace map {

namespace {

constexpr qint64 kMaxBytes = 1024 * 1024;
constexpr int kMaxDepth = 32;
// TileJSON allows levels up to 30; tile ids beyond this have no use on this map.
constexpr double kMaxLevel = 24;

// A template relative to the document is taken from the document's folder. Resolving
// escapes the braces of the tokens; they are put back.
QString resolved(const QString& pattern, const QUrl& address)
{
    // A template with its own scheme is already absolute and is used as given.
    if (!QUrl(pattern).scheme().isEmpty())
        return pattern;
    // Relative paths are resolved against the document's address. The percent-encoded braces are
    // then turned back into {z}, {x} and {y}, in either letter case.
    QString absolute = address.resolved(QUrl(pattern)).toString();
    absolute.replace(QLatin1String("%7B"), QLatin1String("{"), Qt::CaseInsensitive)
        .replace(QLatin1String("%7D"), QLatin1String("}"), Qt::CaseInsensitive);
    return absolute;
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
        // Only templates that were kept count toward the limit. Non-string entries and entries
        // that are not web addresses are skipped.
        if (tiles.size() == kMaxTileJsonTemplates)
            break;
        const QString pattern = tile.isString() ? resolved(tile.toString(), address) : QString();
        if (detail::isWebAddress(pattern))
            tiles.append(pattern);
    }
    if (tiles.isEmpty())
        return base::failure(makeError(ErrorCode::SourceUnreadable));
    source.tiles = tiles;
    // A missing or non-finite minzoom becomes 0.
    source.minZoom = std::clamp(detail::finiteNumber(root.value(QLatin1String("minzoom"))).value_or(0), 0.0, kMaxLevel);
    // maxZoom defaults to kMaxLevel and is never below minZoom. For example, minzoom 5 with
    // maxzoom 3 gives 5, and maxzoom 30 gives 24.
    source.maxZoom = std::clamp(detail::finiteNumber(root.value(QLatin1String("maxzoom"))).value_or(kMaxLevel), source.minZoom, kMaxLevel);
    source.bounds = detail::readBounds(root.value(QLatin1String("bounds")));
    // Any scheme other than "tms", including a missing one, reads as xyz.
    source.scheme = root.value(QLatin1String("scheme")).toString() == QLatin1String("tms") ? StyleSource::Scheme::Tms
                                                                                            : StyleSource::Scheme::Xyz;
    // An empty or missing attribution leaves whatever the passed-in source already had.
    if (const QString attribution = root.value(QLatin1String("attribution")).toString(); !attribution.isEmpty())
        source.attribution = attribution;
    return source;
}

} // namespace map
