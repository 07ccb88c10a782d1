// A Mapbox Vector Tile as the map reads tile bodies, plain or gzip-compressed: whatever the bytes,
// decoding answers a tile or an error, and a decoded tile holds only what the format allows.

#include "FuzzTarget.h"

#include "map/VectorTile.h"

#include <set>

namespace {

// Checks a decoded tile against the same limits it was decoded with, so each limit set has to hold
// for its own tile.
void check(const map::VectorTile& tile, const map::VectorTileLimits& limits)
{
    fuzz::require(tile.layers.size() <= std::size_t(limits.maxLayers), "no more layers than allowed");
    std::set<QString> names;
    qint64 features = 0;
    qint64 points = 0;
    for (const map::VectorTileLayer& layer : tile.layers) {
        // insert() returns false as its second value for a name already seen, which catches
        // duplicate layer names.
        fuzz::require(!layer.name.isEmpty() && names.insert(layer.name).second, "layers have names of their own");
        fuzz::require(layer.version == 1 || layer.version == 2, "layers are of a known version");
        fuzz::require(layer.extent > 0 && layer.extent <= limits.maxExtent, "extents are within the limit");
        // The buffer around the tile, in tile units. For example, extent 4096 with maxBufferTiles
        // 1 allows coordinates from -4096 to 8192, while the tight limits (0 buffer tiles) allow
        // only 0 to extent.
        const qint64 margin = qint64(layer.extent) * limits.maxBufferTiles;
        features += qint64(layer.features.size());
        for (const map::VectorTileFeature& feature : layer.features) {
            fuzz::require(feature.tags.size() % 2 == 0, "tags come in pairs");
            // Even indices are key indices and odd ones are value indices. The even count checked
            // just above keeps i + 1 in range.
            for (std::size_t i = 0; i < feature.tags.size(); i += 2) {
                fuzz::require(feature.tags[i] < layer.keys.size() && feature.tags[i + 1] < layer.values.size(),
                              "tags point into the layer's tables");
            }
            // The fewest points one geometry part may have: 3 for a polygon ring, 2 for a line,
            // and 1 for a point or an unknown type.
            const std::size_t least = feature.type == map::GeometryType::Polygon      ? 3
                                      : feature.type == map::GeometryType::LineString ? 2
                                                                                      : 1;
            // Only features of unknown type may come without geometry.
            fuzz::require(feature.type == map::GeometryType::Unknown || !feature.geometry.empty(),
                          "features of a known type have geometry");
            for (const auto& part : feature.geometry) {
                fuzz::require(part.size() >= least, "parts have the points their type needs");
                points += qint64(part.size());
                for (const QPoint& point : part) {
                    fuzz::require(point.x() >= -margin && point.x() <= layer.extent + margin && point.y() >= -margin
                                      && point.y() <= layer.extent + margin,
                                  "coordinates lie within the tile and its buffer");
                }
            }
        }
    }
    // Features and points are summed over all layers, so the limits apply to the whole tile, not
    // to each layer.
    fuzz::require(features <= limits.maxFeatures && points <= limits.maxPoints, "no more features and points than allowed");
    fuzz::require(tile.byteSize() > 0, "a tile has a size");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray input = fuzz::bytes(data, size);
    // Default limits, under which ordinary tiles should decode.
    const map::VectorTileLimits limits;
    // Decoding to nothing is a refusal, which is an accepted outcome. Only a decoded tile is
    // checked.
    if (const auto tile = map::decodeVectorTile(input, limits))
        check(*tile, limits);
    // Tight limits, to reach every refusal of a large tile.
    const map::VectorTileLimits tight{.maxCompressedBytes = 256, .maxBytes = 512, .maxLayers = 2, .maxFeatures = 3,
                                      .maxPoints = 8, .maxKeysAndValues = 4, .maxExtent = 8192, .maxBufferTiles = 0};
    // The same bytes under the tight limits, so a tile the defaults accept may still be refused
    // here, or be checked against much smaller bounds.
    if (const auto tile = map::decodeVectorTile(input, tight))
        check(*tile, tight);
    return 0;
}
