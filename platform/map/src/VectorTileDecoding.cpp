// Decoding of Mapbox Vector Tiles (the protocol buffer of vector_tile.proto, versions 1 and 2)
// with protozero, which reads fields in place without copying. Every check that refuses a tile
// throws (VectorTileRefusal, or protozero's own exceptions for broken protocol buffers) and
// decodeVectorTile turns that into an error value; nothing else throws.
#include "map/VectorTile.h"

#include "Gunzip.h"
#include "VectorTileGeometry.h"
#include "VectorTileRefusal.h"

#include <protozero/exception.hpp>
#include <protozero/pbf_reader.hpp>
#include <protozero/varint.hpp>

#include <QSet>

#include <algorithm>
#include <limits>

namespace map {

namespace {

using detail::refuseTile;

// The field numbers of vector_tile.proto.
namespace field {
constexpr protozero::pbf_tag_type kTileLayers = 3;
constexpr protozero::pbf_tag_type kLayerVersion = 15, kLayerName = 1, kLayerFeatures = 2, kLayerKeys = 3,
                                  kLayerValues = 4, kLayerExtent = 5;
constexpr protozero::pbf_tag_type kFeatureId = 1, kFeatureTags = 2, kFeatureType = 3, kFeatureGeometry = 4;
constexpr protozero::pbf_tag_type kValueString = 1, kValueFloat = 2, kValueDouble = 3, kValueInt = 4, kValueUint = 5,
                                  kValueSint = 6, kValueBool = 7;
} // namespace field

// What the whole tile may still hold, and scratch space reused from layer to layer.
struct Budget {
    // The counters start at the limits and every layer draws on them, so they cap the whole tile,
    // not each layer.
    int layersLeft = 0;
    qint64 featuresLeft = 0;
    qint64 pointsLeft = 0;
    qint64 tableEntriesLeft = 0;
    // Views of the current layer's feature messages, pointing into the input bytes. decodeLayer
    // clears this on entry, so its capacity is reused.
    std::vector<protozero::data_view> features;
};

// A known field number with another encoding is refused rather than read with the wrong getter.
void require(const protozero::pbf_reader& reader, protozero::pbf_wire_type type)
{
    if (reader.wire_type() != type)
        refuseTile();
}

// Reaching exactly zero is allowed. With 1 left, take(left, 1) leaves 0, and the next take of 1
// makes it -1 and refuses the tile as too large.
void take(qint64& left, qint64 count)
{
    left -= count;
    if (left < 0)
        refuseTile(ErrorCode::VectorTileTooLarge);
}

QString text(protozero::data_view view)
{
    return QString::fromUtf8(view.data(), qsizetype(view.size()));
}

// A value holds exactly one of its fields, each of its own wire type; unknown fields are refused.
VectorTileValue decodeValue(protozero::pbf_reader value)
{
    using protozero::pbf_wire_type;
    // Starts empty. A message with no field would leave it so, but the count check below refuses
    // that, just as it refuses a field given twice.
    VectorTileValue result;
    int fields = 0;
    while (value.next()) {
        ++fields;
        switch (value.tag()) {
        case field::kValueString:
            require(value, pbf_wire_type::length_delimited);
            result = text(value.get_view());
            break;
        case field::kValueFloat:
            require(value, pbf_wire_type::fixed32);
            result = double(value.get_float());
            break;
        case field::kValueDouble:
            require(value, pbf_wire_type::fixed64);
            result = value.get_double();
            break;
        case field::kValueInt:
            require(value, pbf_wire_type::varint);
            result = qint64(value.get_int64());
            break;
        case field::kValueUint:
            require(value, pbf_wire_type::varint);
            result = quint64(value.get_uint64());
            break;
        case field::kValueSint:
            require(value, pbf_wire_type::varint);
            result = qint64(value.get_sint64());
            break;
        case field::kValueBool:
            require(value, pbf_wire_type::varint);
            // Any nonzero varint is true.
            result = value.get_uint64() != 0;
            break;
        default:
            refuseTile();
        }
    }
    if (fields != 1)
        refuseTile();
    return result;
}

// The feature's tags: pairs of indices, each within the layer's tables.
void decodeTags(protozero::data_view packed, const VectorTileLayer& layer, std::vector<quint32>& tags)
{
    const char* data = packed.data();
    const char* const end = data + packed.size();
    // One integer ends in each byte without the continuation bit.
    tags.reserve(tags.size() + std::size_t(std::count_if(data, end, [](char byte) { return (quint8(byte) & 0x80) == 0; })));
    while (data != end) {
        const quint64 index = protozero::decode_varint(&data, end);
        // Even positions index keys and odd ones index values. Parity comes from the whole tags
        // vector, so a second packed tags field carries on the pairing. With 3 keys and 5 values,
        // the pair 2,4 passes and the pair 3,0 is refused.
        const std::size_t table = tags.size() % 2 == 0 ? layer.keys.size() : layer.values.size();
        if (index >= table)
            refuseTile();
        tags.push_back(quint32(index));
    }
}

VectorTileFeature decodeFeature(protozero::pbf_reader reader, const VectorTileLayer& layer,
                                const detail::GeometryBounds& bounds, Budget& budget)
{
    using protozero::pbf_wire_type;
    VectorTileFeature feature;
    bool typed = false;
    // The type may come after the geometry, so the geometry is only kept as a view here and
    // decoded after the loop.
    std::optional<protozero::data_view> geometry;
    while (reader.next()) {
        switch (reader.tag()) {
        case field::kFeatureId:
            require(reader, pbf_wire_type::varint);
            feature.id = reader.get_uint64();
            break;
        case field::kFeatureTags:
            require(reader, pbf_wire_type::length_delimited);
            decodeTags(reader.get_view(), layer, feature.tags);
            break;
        case field::kFeatureType: {
            require(reader, pbf_wire_type::varint);
            const quint64 type = reader.get_uint64();
            // Only values up to 3 are cast to GeometryType.
            if (type > 3)
                refuseTile();
            feature.type = GeometryType(type);
            typed = true;
            break;
        }
        case field::kFeatureGeometry:
            require(reader, pbf_wire_type::length_delimited);
            // A second geometry field is refused. Tags fields may repeat instead, and each one
            // appends.
            if (geometry)
                refuseTile();
            geometry = reader.get_view();
            break;
        default:
            reader.skip();
        }
    }
    // An odd tag count would leave a key without a value.
    if (!typed || !geometry || feature.tags.size() % 2 != 0)
        refuseTile();
    // Points are charged to the tile-wide budget and must lie within the layer's bounds.
    detail::decodeGeometry(geometry->data(), geometry->size(), feature.type, bounds, budget.pointsLeft,
                           feature.geometry);
    return feature;
}

// The layer's fields may come in any order, so its tables and extent are read before its
// features are decoded against them.
VectorTileLayer decodeLayer(protozero::pbf_reader reader, const VectorTileLimits& limits, Budget& budget)
{
    using protozero::pbf_wire_type;
    VectorTileLayer layer;
    std::optional<quint64> version;
    // Without an extent field, the layer's default extent stays.
    quint64 extent = layer.extent;
    budget.features.clear();
    while (reader.next()) {
        switch (reader.tag()) {
        case field::kLayerVersion:
            require(reader, pbf_wire_type::varint);
            version = reader.get_uint64();
            break;
        case field::kLayerName:
            require(reader, pbf_wire_type::length_delimited);
            layer.name = text(reader.get_view());
            break;
        case field::kLayerFeatures:
            require(reader, pbf_wire_type::length_delimited);
            // Features are charged as they are seen but decoded only after the loop. By then the
            // key and value tables are complete, and decodeTags checks indices against their
            // sizes.
            take(budget.featuresLeft, 1);
            budget.features.push_back(reader.get_view());
            break;
        case field::kLayerKeys:
            require(reader, pbf_wire_type::length_delimited);
            take(budget.tableEntriesLeft, 1);
            layer.keys.push_back(text(reader.get_view()));
            break;
        case field::kLayerValues:
            require(reader, pbf_wire_type::length_delimited);
            take(budget.tableEntriesLeft, 1);
            layer.values.push_back(decodeValue(reader.get_message()));
            break;
        case field::kLayerExtent:
            require(reader, pbf_wire_type::varint);
            extent = reader.get_uint64();
            break;
        default:
            reader.skip();
        }
    }
    if (!version || (*version != 1 && *version != 2) || layer.name.isEmpty())
        refuseTile();
    if (extent == 0 || extent > limits.maxExtent)
        refuseTile();
    layer.version = quint32(*version);
    layer.extent = quint32(extent);
    // Geometry may reach maxBufferTiles whole extents beyond the tile on each side, and a negative
    // limit counts as none. With extent 4096 and one buffer tile, the bounds are -4096 to 8192.
    const qint64 margin = qint64(extent) * std::max(0, limits.maxBufferTiles);
    // Points are ints, whatever the limits allow.
    const detail::GeometryBounds bounds{std::max<qint64>(-margin, std::numeric_limits<int>::min()),
                                        std::min<qint64>(qint64(extent) + margin, std::numeric_limits<int>::max())};
    layer.features.reserve(budget.features.size());
    for (const protozero::data_view& feature : budget.features)
        layer.features.push_back(decodeFeature(protozero::pbf_reader(feature), layer, bounds, budget));
    return layer;
}

VectorTile decodeTile(protozero::pbf_reader reader, const VectorTileLimits& limits)
{
    // The feature scratch vector starts empty and is reused for every layer.
    Budget budget{limits.maxLayers, limits.maxFeatures, limits.maxPoints, limits.maxKeysAndValues, {}};
    VectorTile tile;
    QSet<QStringView> names;
    while (reader.next()) {
        // Fields other than layers are skipped.
        if (reader.tag() != field::kTileLayers) {
            reader.skip();
            continue;
        }
        require(reader, protozero::pbf_wire_type::length_delimited);
        // The count is decremented before the check, so a maxLayers of 2 admits two layers and
        // refuses the third.
        if (--budget.layersLeft < 0)
            refuseTile(ErrorCode::VectorTileTooLarge);
        // The layers vector may reallocate while layers are added, so duplicate names are checked
        // only after the loop.
        tile.layers.push_back(decodeLayer(reader.get_message(), limits, budget));
    }
    // Names point into the layers, which no longer move.
    for (const VectorTileLayer& layer : tile.layers) {
        // Two layers with the same name are refused.
        if (names.contains(layer.name))
            refuseTile();
        names.insert(layer.name);
    }
    return tile;
}

} // namespace

base::Result<VectorTile> decodeVectorTile(QByteArrayView bytes, const VectorTileLimits& limits)
{
    QByteArray inflated;
    // Gzip input is checked against the compressed limit before inflating, and inflation itself
    // stops at maxBytes.
    if (detail::isGzip(bytes)) {
        if (bytes.size() > limits.maxCompressedBytes)
            return base::failure(makeError(ErrorCode::VectorTileTooLarge));
        switch (detail::gunzip(bytes, limits.maxBytes, inflated)) {
        case detail::GunzipOutcome::Inflated:
            break;
        case detail::GunzipOutcome::Malformed:
            return base::failure(makeError(ErrorCode::VectorTileInvalid));
        case detail::GunzipOutcome::TooLarge:
            return base::failure(makeError(ErrorCode::VectorTileTooLarge));
        }
        // inflated lives until the function returns, so views taken from it during decoding stay
        // valid.
        bytes = inflated;
    }
    // This check applies to raw input and to inflated bytes alike.
    if (bytes.size() > limits.maxBytes)
        return base::failure(makeError(ErrorCode::VectorTileTooLarge));
    try {
        return decodeTile(protozero::pbf_reader(bytes.data(), std::size_t(bytes.size())), limits);
    } catch (const detail::VectorTileRefusal& refusal) {
        return base::failure(makeError(refusal.code));
    } catch (const protozero::exception&) {
        return base::failure(makeError(ErrorCode::VectorTileInvalid));
    }
}

} // namespace map
