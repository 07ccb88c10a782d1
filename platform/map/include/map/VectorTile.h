#pragma once

#include "base/Result.h"
#include "map/GeometryType.h"

#include <QByteArrayView>
#include <QPoint>
#include <QString>
#include <QStringView>

#include <optional>
#include <variant>
#include <vector>

namespace map {

// A property value of a vector tile feature; std::monostate stands for no value.
using VectorTileValue = std::variant<std::monostate, QString, double, qint64, quint64, bool>;

struct VectorTileFeature {
    std::optional<quint64> id;
    GeometryType type = GeometryType::Unknown;
    // Pairs of a key index and a value index into the layer's tables.
    std::vector<quint32> tags;
    // In the layer's extent units, y pointing down. Points: one part holding every point;
    // lines: one part per line string; polygons: one part per ring, each exterior ring followed
    // by its holes, in tile order and winding as stored (exterior rings clockwise on screen).
    // Rings are not closed: their last point is not their first again. Empty for Unknown.
    std::vector<std::vector<QPoint>> geometry;
};

struct VectorTileLayer {
    QString name;
    quint32 version = 2;
    quint32 extent = 4096;
    std::vector<QString> keys;
    std::vector<VectorTileValue> values;
    std::vector<VectorTileFeature> features;

    // The index of `key` in `keys`, to look up the same key in many features.
    std::optional<quint32> keyIndex(QStringView key) const;
    // The feature's value for the key at `keyIndex` (or named `key`), or nullptr.
    const VectorTileValue* property(const VectorTileFeature& feature, quint32 keyIndex) const;
    const VectorTileValue* property(const VectorTileFeature& feature, QStringView key) const;
};

struct VectorTile {
    std::vector<VectorTileLayer> layers;

    // The layer named `name`, or nullptr.
    const VectorTileLayer* layer(QStringView name) const;
    // An estimate of the memory the tile holds, for caches.
    qint64 byteSize() const;
};

struct VectorTileLimits {
    qint64 maxCompressedBytes = 4 * 1024 * 1024; // gzip-compressed input
    qint64 maxBytes = 16 * 1024 * 1024;          // the tile itself: plain input, or gzip input inflated
    int maxLayers = 1'000;
    qint64 maxFeatures = 500'000;      // over all layers
    qint64 maxPoints = 8'000'000;      // over all features
    qint64 maxKeysAndValues = 500'000; // table entries over all layers
    quint32 maxExtent = 1 << 24;       // OSM QA tiles use 1 << 20
    // How far beyond the tile's edges (in tile widths) a coordinate may lie; farther ones are
    // refused as absurd.
    int maxBufferTiles = 1;
};

// Decodes a tile in the Mapbox Vector Tile format, plain or gzip-compressed. Layers of version
// 1 are read by the rules of version 2; other versions are refused.
//
// - Every length, command, command count, coordinate (within the extent and the buffer the
//   limits allow), table index and value type is checked; a tile that breaks the format fails
//   whole with VectorTileInvalid, one beyond the limits with VectorTileTooLarge. Inflating
//   stops as soon as it passes maxBytes.
// - Layers and features keep the tile's order; layer names are unique (a tile that repeats
//   one is refused).
// - A pure function: safe to call on any thread, as often as wanted at once.
base::Result<VectorTile> decodeVectorTile(QByteArrayView bytes, const VectorTileLimits& limits = {});

} // namespace map
