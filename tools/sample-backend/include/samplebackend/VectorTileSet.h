#pragma once

#include "samplebackend/Gazetteer.h"
#include "samplebackend/ImageCache.h"
#include "samplebackend/VectorTileEncoder.h"

#include "map/Feature.h"

#include <QByteArray>
#include <QPointF>

#include <memory>
#include <optional>
#include <vector>

namespace samplebackend {

// The sample backend's vector tiles, made on request from data it has: the Natural Earth
// basemap compiled into the map library and the gazetteer's places. Layers:
//   land       polygons
//   coastline  lines
//   borders    lines between countries, "admin_level" 2
//   places     points: "name", "class" ("city", "sight" or "country"), "rank" (1 for cities
//              and countries, 2 for sights), "type" (the gazetteer's first type)
// Each tile is cut to its square plus a buffer and thinned to a quarter of a pixel of a tile
// drawn 256 pixels wide, so tiles stay small; the same tile always has the same bytes.
// Thread-safe.
class VectorTileSet {
public:
    static constexpr int kMinZoom = 0;
    static constexpr int kMaxZoom = 10;
    static constexpr quint32 kExtent = 4096;
    static constexpr int kBuffer = 128; // extent units around the tile

    VectorTileSet();

    // The tile's layers, or nullopt for a tile outside the set (zoom or row/column out of range).
    std::optional<std::vector<VectorLayer>> layers(int z, int x, int y) const;
    // The tile encoded (plain, not compressed), remembered in a bounded cache.
    std::optional<QByteArray> tile(int z, int x, int y) const;

private:
    struct Place {
        QString name;
        QString kind;
        QString type;
        QPointF unit;
    };

    std::shared_ptr<const map::FeatureCollection> m_land;
    std::shared_ptr<const map::FeatureCollection> m_coastline;
    std::shared_ptr<const map::FeatureCollection> m_borders;
    std::vector<Place> m_places;
    mutable ImageCache m_cache;
};

} // namespace samplebackend
