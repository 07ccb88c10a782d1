/*
 * Fills a tile address template from a tile's coordinates: z, x, y (flipped for TMS), a "@2x"
 * suffix for dense screens, a two-digit hex prefix, a quadkey and a Web Mercator bounding box.
 * servesDenseTiles tells whether every template of a source can ask for the dense variant.
 */
#include "map/TileAddress.h"

#include <QLocale>

#include <algorithm>
#include <cmath>

namespace map {

namespace {

constexpr qreal kDenseRatio = 1.5;
// Half the Web Mercator world's width in metres.
constexpr double kMercatorExtent = 20037508.342789244;

// Gives one digit per level, from the highest bit down: x's bit adds 1 and y's bit adds 2. For
// example, z=2, x=3, y=1 gives "1" and then "3", so "13".
QString quadkey(const TileId& tile)
{
    QString key;
    key.reserve(tile.z);
    for (int level = tile.z; level > 0; --level) {
        const int mask = 1 << (level - 1);
        key.append(QLatin1Char(char('0' + ((tile.x & mask) ? 1 : 0) + ((tile.y & mask) ? 2 : 0))));
    }
    return key;
}

QString boundingBox(const TileId& tile)
{
    // Edge k of 2^z, from -1 to 1, is exact; scaling it rounds once.
    const double count = std::ldexp(1.0, tile.z);
    const auto edge = [&](int k) { return kMercatorExtent * (2.0 * k / count - 1); };
    const auto text = [](double metres) { return QString::number(metres, 'g', QLocale::FloatingPointShortest); };
    // The order is west, south, east, north. Tile rows grow southward, so the south edge comes
    // from row y+1 and both y edges are negated.
    return text(edge(tile.x)) + QLatin1Char(',') + text(-edge(tile.y + 1)) + QLatin1Char(',') + text(edge(tile.x + 1))
         + QLatin1Char(',') + text(-edge(tile.y));
}

} // namespace

QString tileAddress(const QString& pattern, const TileId& tile, StyleSource::Scheme scheme, qreal devicePixelRatio)
{
    const int rows = 1 << tile.z;
    // TMS counts rows from the south. At z=3, row 2 becomes 8-1-2=5.
    const int y = scheme == StyleSource::Scheme::Tms ? rows - 1 - tile.y : tile.y;
    QString address = pattern;
    address.replace(QLatin1String("{z}"), QString::number(tile.z))
        .replace(QLatin1String("{x}"), QString::number(tile.x))
        .replace(QLatin1String("{y}"), QString::number(y))
        .replace(QLatin1String("{ratio}"), devicePixelRatio >= kDenseRatio ? QStringLiteral("@2x") : QString())
        .replace(QLatin1String("{prefix}"), QString::number(tile.x % 16, 16) + QString::number(y % 16, 16));
    // The quadkey and the box are built only when the template asks for them. Both use the
    // unflipped tile.y.
    if (address.contains(QLatin1String("{quadkey}")))
        address.replace(QLatin1String("{quadkey}"), quadkey(tile));
    if (address.contains(QLatin1String("{bbox-epsg-3857}")))
        address.replace(QLatin1String("{bbox-epsg-3857}"), boundingBox(tile));
    return address;
}

bool servesDenseTiles(const QStringList& patterns, qreal devicePixelRatio)
{
    // Returns false for an empty list. It returns true only when the screen is dense and every
    // template contains {ratio}.
    return devicePixelRatio >= kDenseRatio && !patterns.isEmpty()
        && std::ranges::all_of(patterns, [](const QString& pattern) { return pattern.contains(QLatin1String("{ratio}")); });
}

} // namespace map
