/*
 * Builds and caches the vector tiles of a small sample map made from the built-in basemap's land,
 * coastline and border layers plus the gazetteer's places. The constructor loads these once.
 * `layers` then, for a given z/x/y, projects each feature that meets the tile into tile units,
 * clips it to the buffered tile box, simplifies and rounds it. `tile` encodes that result with
 * `encodeVectorTile` and keeps the bytes in a cache keyed by z/x/y. `TileFrame` holds the
 * arithmetic between the unit square and one tile's extent units, including the world copies to
 * the east and the west.
 */
#include "samplebackend/VectorTileSet.h"

#include "samplebackend/LineSimplification.h"

#include "map/Basemap.h"
#include "map/Clipping.h"
#include "map/Mercator.h"

#include <cmath>

namespace samplebackend {

namespace {

// The size given to the tile cache, 16 × 1024 × 1024.
constexpr qsizetype kCacheBytes = 16 * 1024 * 1024;
// A quarter of a pixel of a tile drawn 256 pixels wide.
constexpr double kTolerance = 4;

// Where a tile lies on the unit square, and the transform into its extent units. Shapes that
// run past the antimeridian (x beyond 0..1) are also seen one world to the east or the west.
class TileFrame {
public:
    // At zoom z the unit square is 2^z tiles wide, so m_scale turns unit coordinates into tile
    // numbers.
    TileFrame(int z, int x, int y) : m_scale(double(1 << z)), m_x(x), m_y(y) {}

    // The tile with its buffer, in extent units.
    static QRectF box()
    {
        const double b = VectorTileSet::kBuffer;
        return QRectF(QPointF(-b, -b), QPointF(VectorTileSet::kExtent + b, VectorTileSet::kExtent + b));
    }

    // The same box on the unit square for a world shifted by `shift`.
    QRectF unitBox(int shift) const
    {
        // The buffer in tile units (kBuffer / kExtent) is turned into unit units by the division
        // by m_scale.
        const double margin = double(VectorTileSet::kBuffer) / VectorTileSet::kExtent;
        return QRectF(QPointF((m_x - margin) / m_scale - shift, (m_y - margin) / m_scale),
                      QPointF((m_x + 1 + margin) / m_scale - shift, (m_y + 1 + margin) / m_scale));
    }

    QPointF toTile(const QPointF& unit, int shift) const
    {
        // Example: at z = 1 and x = 1, a unit x of 0.75 with shift 0 gives (1.5 - 1) × kExtent,
        // which is half the tile's width.
        return QPointF(((unit.x() + shift) * m_scale - m_x) * VectorTileSet::kExtent,
                       (unit.y() * m_scale - m_y) * VectorTileSet::kExtent);
    }

    std::vector<QPointF> toTile(const std::vector<QPointF>& points, int shift) const
    {
        std::vector<QPointF> out;
        out.reserve(points.size());
        for (const QPointF& point : points)
            out.push_back(toTile(point, shift));
        return out;
    }

private:
    double m_scale;
    int m_x;
    int m_y;
};

bool overlaps(const QRectF& a, const QRectF& b)
{
    // Edges are inclusive, so bounds that only touch the box still count as meeting it.
    return a.left() <= b.right() && b.left() <= a.right() && a.top() <= b.bottom() && b.top() <= a.bottom();
}

// Ids unique within a layer, also for a feature seen in two world copies.
quint64 featureId(std::size_t index, int shift)
{
    // Shifts -1, 0 and 1 add 1, 2 and 3 to index × 3, so ids start at 1 and no two pairs share
    // one: index 2 with shift 0 gives 8.
    return quint64(index) * 3 + quint64(shift + 1) + 1;
}

std::vector<QPoint> rounded(const std::vector<QPointF>& points)
{
    std::vector<QPoint> out;
    out.reserve(points.size());
    for (const QPointF& point : points)
        out.emplace_back(int(std::lround(point.x())), int(std::lround(point.y())));
    return out;
}

// Each feature of the collection that meets the tile, in each world copy it meets it in.
template <class Make>
void forEachInTile(const map::FeatureCollection& collection, const TileFrame& frame, Make make)
{
    // For shift -1 the box lies one world to the east (x from 1 to 2), and toTile then moves the
    // shape back by one. A feature can therefore be made up to three times, once per copy it
    // meets.
    for (int shift = -1; shift <= 1; ++shift) {
        const QRectF box = frame.unitBox(shift);
        for (std::size_t i = 0; i < collection.features.size(); ++i) {
            const map::Feature& feature = collection.features[i];
            if (overlaps(feature.bounds, box))
                make(feature, i, shift);
        }
    }
}

VectorLayer polygons(const QString& name, const map::FeatureCollection& collection, const TileFrame& frame)
{
    VectorLayer layer{name, VectorTileSet::kExtent, {}};
    std::vector<QPointF> clipped;
    std::vector<QPointF> scratch;
    forEachInTile(collection, frame, [&](const map::Feature& feature, std::size_t index, int shift) {
        VectorFeature out{featureId(index, shift), map::GeometryType::Polygon, {}, {}};
        for (const auto& ring : feature.parts) {
            // The clipped and scratch buffers are reused across rings and features, and clipRing
            // writes its result into clipped.
            map::clipRing(frame.toTile(ring, shift), TileFrame::box(), clipped, scratch);
            if (clipped.size() >= 3)
                out.geometry.push_back(rounded(simplifyRing(clipped, kTolerance)));
            else if (out.geometry.empty())
                return; // the exterior ring is outside the tile: so are its holes
        }
        layer.features.push_back(std::move(out));
    });
    return layer;
}

VectorLayer lines(const QString& name, const map::FeatureCollection& collection, const TileFrame& frame,
                  const std::vector<std::pair<QString, map::VectorTileValue>>& properties)
{
    VectorLayer layer{name, VectorTileSet::kExtent, {}};
    forEachInTile(collection, frame, [&](const map::Feature& feature, std::size_t index, int shift) {
        // Every line feature of the layer carries the same given properties.
        VectorFeature out{featureId(index, shift), map::GeometryType::LineString, {}, properties};
        for (const auto& part : feature.parts) {
            // Clipping can split one part into several pieces, and each piece becomes its own part
            // of the same feature.
            for (const auto& piece : map::clipLine(frame.toTile(part, shift), TileFrame::box()))
                out.geometry.push_back(rounded(simplifyLine(piece, kTolerance)));
        }
        if (!out.geometry.empty())
            layer.features.push_back(std::move(out));
    });
    return layer;
}

} // namespace

VectorTileSet::VectorTileSet() : m_cache(kCacheBytes)
{
    // Without a built-in basemap the three layer handles stay empty, and layers() then leaves
    // those layers out.
    if (const auto& basemap = map::Basemap::builtin()) {
        m_land = basemap->layer(QStringLiteral("land"));
        m_coastline = basemap->layer(QStringLiteral("coastline"));
        m_borders = basemap->layer(QStringLiteral("borders"));
    }
    const Gazetteer gazetteer;
    for (const GazetteerEntry& entry : gazetteer.entries()) {
        // City wins over country, and anything else is a sight.
        const QString kind = entry.isCity()                                ? QStringLiteral("city")
                             : entry.types.contains(QStringLiteral("country")) ? QStringLiteral("country")
                                                                               : QStringLiteral("sight");
        // The first of the entry's types, or an empty string when it has none (QList::value gives
        // a default value when out of range).
        m_places.push_back({entry.name, kind, entry.types.value(0), map::mercator::toUnit({entry.lat, entry.lng})});
    }
}

std::optional<std::vector<VectorLayer>> VectorTileSet::layers(int z, int x, int y) const
{
    // Rejects zooms outside kMinZoom to kMaxZoom and x or y outside 0 to 2^z - 1. For z = 2 that
    // range is 0 to 3.
    if (z < kMinZoom || z > kMaxZoom || x < 0 || y < 0 || x >= (1 << z) || y >= (1 << z))
        return std::nullopt;
    const TileFrame frame(z, x, y);
    std::vector<VectorLayer> layers;
    if (m_land)
        layers.push_back(polygons(QStringLiteral("land"), *m_land, frame));
    if (m_coastline)
        layers.push_back(lines(QStringLiteral("coastline"), *m_coastline, frame, {}));
    if (m_borders)
        layers.push_back(lines(QStringLiteral("borders"), *m_borders, frame, {{QStringLiteral("admin_level"), qint64(2)}}));
    VectorLayer places{QStringLiteral("places"), kExtent, {}};
    for (std::size_t i = 0; i < m_places.size(); ++i) {
        const Place& place = m_places[i];
        // Places are placed only in the central world copy (shift 0), so a place is not repeated
        // across the antimeridian.
        const QPointF point = frame.toTile(place.unit, 0);
        if (!TileFrame::box().contains(point))
            continue;
        // Ids start at 1, since index 0 gives id 1. Sights rank 2 and cities and countries rank 1.
        places.features.push_back({i + 1,
                                   map::GeometryType::Point,
                                   {rounded({point})},
                                   {{QStringLiteral("name"), place.name},
                                    {QStringLiteral("class"), place.kind},
                                    {QStringLiteral("rank"), qint64(place.kind == QLatin1String("sight") ? 2 : 1)},
                                    {QStringLiteral("type"), place.type}}});
    }
    // The places layer is added even when it is empty, and the encoder drops it then.
    layers.push_back(std::move(places));
    return layers;
}

std::optional<QByteArray> VectorTileSet::tile(int z, int x, int y) const
{
    // The key has the form "z/x/y", for example "3/4/2".
    const QString key = QStringLiteral("%1/%2/%3").arg(z).arg(x).arg(y);
    if (auto cached = m_cache.find(key))
        return cached;
    const auto tileLayers = layers(z, x, y);
    // Out-of-range requests are answered with nothing and are not cached.
    if (!tileLayers)
        return std::nullopt;
    QByteArray bytes = encodeVectorTile(*tileLayers);
    // The encoded bytes are cached even when every layer was empty.
    m_cache.insert(key, bytes);
    return bytes;
}

} // namespace samplebackend
