/*
 * Builds vector tile bytes field by field with protozero. Small helpers serialize a single field,
 * a Value message or geometry integers into a std::string. encode then nests features into layers
 * and layers into the tile, appending each struct's raw extra fields after the known ones so tests
 * can add duplicate, unknown or mistyped fields. gzip wraps finished bytes in a gzip stream for
 * tests of compressed tiles.
 */
#include "RawVectorTile.h"

#include <protozero/pbf_writer.hpp>

#include <zlib.h>

namespace rawtile {

namespace {

// The writer appends directly into bytes, so the string is complete as soon as write returns.
template <class Write>
std::string message(Write write)
{
    std::string bytes;
    protozero::pbf_writer writer(bytes);
    write(writer);
    return bytes;
}

} // namespace

// The Value helpers differ only in field number (1 string, 2 float, 3 double, 4 int, 5 uint, 6
// sint, 7 bool) and wire encoding.
std::string stringValue(const std::string& text)
{
    return message([&](auto& w) { w.add_string(1, text); });
}

std::string floatValue(float value)
{
    return message([&](auto& w) { w.add_float(2, value); });
}

std::string doubleValue(double value)
{
    return message([&](auto& w) { w.add_double(3, value); });
}

std::string intValue(std::int64_t value)
{
    return message([&](auto& w) { w.add_int64(4, value); });
}

std::string uintValue(std::uint64_t value)
{
    return message([&](auto& w) { w.add_uint64(5, value); });
}

std::string sintValue(std::int64_t value)
{
    return message([&](auto& w) { w.add_sint64(6, value); });
}

std::string boolValue(bool value)
{
    return message([&](auto& w) { w.add_bool(7, value); });
}

// The id sits in the low 3 bits and the count above them: command(1, 1) is 1 | 8 = 9, the first
// integer of the default Feature geometry.
std::uint32_t command(std::uint32_t id, std::uint32_t count)
{
    return (id & 0x7) | (count << 3);
}

// Folds the sign into the low bit, so small magnitudes stay small varints: 0 gives 0, -1 gives 1,
// 1 gives 2 and 25 gives 50. value >> 31 is all ones only for a negative value.
std::uint32_t zigzag(std::int32_t value)
{
    return (std::uint32_t(value) << 1) ^ std::uint32_t(value >> 31);
}

// Deltas are taken from a cursor that starts at (0, 0). Points {(1,1),(3,1)} give 9, 2, 2, then
// LineTo count 1 (10), then 4, 0. A single point yields only the MoveTo, and an empty list yields
// nothing but the ClosePath when ring is set.
std::vector<std::uint32_t> path(const std::vector<std::pair<int, int>>& points, bool ring)
{
    std::vector<std::uint32_t> out;
    int x = 0;
    int y = 0;
    for (std::size_t i = 0; i < points.size(); ++i) {
        if (i == 0)
            out.push_back(command(1, 1));
        else if (i == 1)
            out.push_back(command(2, std::uint32_t(points.size() - 1)));
        out.push_back(zigzag(points[i].first - x));
        out.push_back(zigzag(points[i].second - y));
        x = points[i].first;
        y = points[i].second;
    }
    if (ring)
        out.push_back(command(7, 1));
    return out;
}

// These write any tag with a fixed wire type, whatever type that tag should have.
std::string varintField(std::uint32_t tag, std::uint64_t value)
{
    return message([&](auto& w) { w.add_uint64(tag, value); });
}

std::string bytesField(std::uint32_t tag, const std::string& bytes)
{
    return message([&](auto& w) { w.add_bytes(tag, bytes); });
}

std::string packedField(std::uint32_t tag, const std::vector<std::uint64_t>& values)
{
    return message([&](auto& w) { w.add_packed_uint64(tag, values.begin(), values.end()); });
}

// Each layer writes version (15) first, then name, features (2), keys (3), values (4) and extent
// (5), and is added to the tile as field 3. Unset optionals are left out entirely.
QByteArray encode(const std::vector<Layer>& layers)
{
    std::string tile;
    protozero::pbf_writer writer(tile);
    for (const Layer& layer : layers) {
        std::string bytes;
        protozero::pbf_writer l(bytes);
        if (layer.version)
            l.add_uint32(15, *layer.version);
        if (layer.name)
            l.add_string(1, *layer.name);
        for (const Feature& feature : layer.features) {
            std::string featureBytes;
            protozero::pbf_writer f(featureBytes);
            if (feature.id)
                f.add_uint64(1, *feature.id);
            // An empty tag vector writes no field, so it encodes the same as a feature with no
            // tags.
            if (!feature.tags.empty())
                f.add_packed_uint32(2, feature.tags.begin(), feature.tags.end());
            if (feature.type)
                f.add_enum(3, std::int32_t(*feature.type));
            if (feature.geometry)
                f.add_packed_uint32(4, feature.geometry->begin(), feature.geometry->end());
            // Fields appended here follow the feature's own fields, so a repeated tag appears
            // after the original.
            featureBytes += feature.extraFields;
            l.add_message(2, featureBytes);
        }
        for (const std::string& key : layer.keys)
            l.add_string(3, key);
        for (const std::string& value : layer.values)
            l.add_message(4, value);
        if (layer.extent)
            l.add_uint32(5, *layer.extent);
        bytes += layer.extraFields;
        writer.add_message(3, bytes);
    }
    return QByteArray(tile.data(), qsizetype(tile.size()));
}

// A windowBits of 16 + MAX_WBITS asks zlib for a gzip wrapper. deflateBound sizes the output so a
// single Z_FINISH call can finish, and the buffer is then cut to total_out.
QByteArray gzip(const QByteArray& bytes)
{
    z_stream stream{};
    deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    QByteArray out(qsizetype(deflateBound(&stream, uLong(bytes.size()))), Qt::Uninitialized);
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    stream.avail_in = uInt(bytes.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = uInt(out.size());
    deflate(&stream, Z_FINISH);
    out.resize(qsizetype(stream.total_out));
    deflateEnd(&stream);
    return out;
}

} // namespace rawtile
