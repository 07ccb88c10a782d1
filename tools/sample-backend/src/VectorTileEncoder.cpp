/*
 * Turns layers of features into the bytes of one vector tile in the protobuf layout of the common
 * vector tile format. For each feature, `commands` turns its parts into delta-coded, zigzagged
 * command integers. Features with no writable geometry are dropped. `Tables` gives each property
 * key and value an index by first use while the features of a layer are encoded. It then writes
 * those keys and values after the features. A layer is written only when at least one of its
 * features survives.
 */
#include "samplebackend/VectorTileEncoder.h"

#include <protozero/pbf_writer.hpp>

#include <algorithm>
#include <map>
#include <string>

namespace samplebackend {

namespace {

// The command ids of the tile format's geometry encoding.
enum Command : quint32 { MoveTo = 1, LineTo = 2, ClosePath = 7 };

// A command integer holds the id in its low 3 bits and the repeat count above them: LineTo with 3
// points gives 2 | 3 << 3 = 26, and ClosePath once gives 7 | 8 = 15.
quint32 command(quint32 id, quint32 count)
{
    return id | (count << 3);
}

// Maps signed deltas to unsigned values so small negatives stay small: 0 gives 0, -1 gives 1, 1
// gives 2, -2 gives 3.
quint32 zigzag(qint64 value)
{
    return quint32((value << 1) ^ (value >> 63));
}

// The points without repeats; for a ring also without a last point equal to the first.
std::vector<QPoint> withoutRepeats(const std::vector<QPoint>& points, bool ring)
{
    std::vector<QPoint> out;
    out.reserve(points.size());
    for (const QPoint& point : points) {
        if (out.empty() || point != out.back())
            out.push_back(point);
    }
    // A closing copy of the first point is dropped because ClosePath already leads back to the
    // start.
    while (ring && out.size() > 1 && out.back() == out.front())
        out.pop_back();
    return out;
}

// Twice the ring's area by the surveyor's formula, positive for a ring clockwise on screen.
qint64 doubleArea(const std::vector<QPoint>& ring)
{
    qint64 sum = 0;
    // j trails i, starting at the last point, so the closing edge from the last point back to the
    // first is counted too. For (0,0),(10,0),(10,10) the sum is 0 + 0 + 100 = 100.
    for (std::size_t i = 0, j = ring.size() - 1; i < ring.size(); j = i++)
        sum += qint64(ring[j].x()) * ring[i].y() - qint64(ring[i].x()) * ring[j].y();
    return sum;
}

// The command integers of one feature's geometry; empty when nothing of it may be written.
std::vector<quint32> commands(const VectorFeature& feature)
{
    std::vector<quint32> out;
    // The cursor carries over from one part to the next, because every MoveTo and LineTo delta is
    // taken from the last point written for this feature.
    QPoint cursor(0, 0);
    const auto moveTo = [&](const QPoint& point) {
        out.push_back(zigzag(qint64(point.x()) - cursor.x()));
        out.push_back(zigzag(qint64(point.y()) - cursor.y()));
        cursor = point;
    };
    const auto path = [&](const std::vector<QPoint>& points, bool ring) {
        out.push_back(command(MoveTo, 1));
        moveTo(points.front());
        // One LineTo command covers every point after the first, so the path needs at least 2
        // points.
        out.push_back(command(LineTo, quint32(points.size() - 1)));
        for (std::size_t i = 1; i < points.size(); ++i)
            moveTo(points[i]);
        if (ring)
            out.push_back(command(ClosePath, 1));
    };
    switch (feature.type) {
    case map::GeometryType::Point: {
        std::size_t count = 0;
        for (const auto& part : feature.geometry)
            count += part.size();
        if (count == 0)
            break;
        // All points of all parts go under a single MoveTo with the total count, each as a delta
        // from the previous one.
        out.push_back(command(MoveTo, quint32(count)));
        for (const auto& part : feature.geometry) {
            for (const QPoint& point : part)
                moveTo(point);
        }
        break;
    }
    case map::GeometryType::LineString:
        for (const auto& part : feature.geometry) {
            const auto points = withoutRepeats(part, false);
            // A line with fewer than 2 distinct points has no segment and is left out, while the
            // other parts are still written.
            if (points.size() >= 2)
                path(points, false);
        }
        break;
    case map::GeometryType::Polygon:
        for (std::size_t i = 0; i < feature.geometry.size(); ++i) {
            auto ring = withoutRepeats(feature.geometry[i], true);
            const qint64 area = ring.size() >= 3 ? doubleArea(ring) : 0;
            // A ring with fewer than 3 points, or with zero area, is dropped. If that ring is the
            // exterior one (the first), the whole feature is written as nothing.
            if (area == 0) {
                if (i == 0)
                    return {};
                continue;
            }
            // The exterior ring turns clockwise (positive area), holes the other way.
            if ((area > 0) != (i == 0))
                std::reverse(ring.begin(), ring.end());
            path(ring, true);
        }
        break;
    case map::GeometryType::Unknown:
        break;
    }
    return out;
}

// A layer's keys and values, each written once, by the index features refer to it with.
class Tables {
public:
    // Returns the index that a feature's tags use for this key. A key seen again gets the index it
    // got the first time.
    quint32 key(const QString& key) { return index(m_keys, key); }
    quint32 value(const map::VectorTileValue& value) { return index(m_values, value); }

    void write(protozero::pbf_writer& layer) const
    {
        // Writes keys and values in index order, so that position n in the layer's list is the
        // item whose index is n.
        for (const QString* key : ordered(m_keys))
            layer.add_string(3, key->toStdString());
        for (const map::VectorTileValue* value : ordered(m_values)) {
            // Each value is its own message, whose field number gives its type: 1 for a string, 3
            // for a double, 6 for a zigzagged signed integer, 5 for an unsigned integer and 7 for
            // a bool.
            protozero::pbf_writer message(layer, 4);
            if (const auto* text = std::get_if<QString>(value))
                message.add_string(1, text->toStdString());
            else if (const auto* number = std::get_if<double>(value))
                message.add_double(3, *number);
            else if (const auto* integer = std::get_if<qint64>(value))
                message.add_sint64(6, *integer);
            else if (const auto* unsignedInteger = std::get_if<quint64>(value))
                message.add_uint64(5, *unsignedInteger);
            else if (const auto* flag = std::get_if<bool>(value))
                message.add_bool(7, *flag);
        }
    }

private:
    template <class T>
    static quint32 index(std::map<T, quint32>& table, const T& item)
    {
        // try_emplace inserts only a new item, with the current size as its index. The first three
        // distinct items get 0, 1 and 2, and a repeat gets its old index.
        return table.try_emplace(item, quint32(table.size())).first->second;
    }

    template <class T>
    static std::vector<const T*> ordered(const std::map<T, quint32>& table)
    {
        // Indexes run densely from 0 to size - 1 because each was the table's size when it was
        // added, so every slot gets filled.
        std::vector<const T*> items(table.size());
        for (const auto& [item, index] : table)
            items[index] = &item;
        return items;
    }

    std::map<QString, quint32> m_keys;
    std::map<map::VectorTileValue, quint32> m_values;
};

} // namespace

QByteArray encodeVectorTile(const std::vector<VectorLayer>& layers)
{
    std::string tile;
    protozero::pbf_writer writer(tile);
    for (const VectorLayer& layer : layers) {
        Tables tables;
        std::vector<std::string> features;
        for (const VectorFeature& feature : layer.features) {
            // A feature whose geometry encodes to nothing adds neither tags nor keys.
            const std::vector<quint32> geometry = commands(feature);
            if (geometry.empty())
                continue;
            std::vector<quint32> tags;
            for (const auto& [key, value] : feature.properties) {
                // Properties without a value are not written as tags.
                if (std::holds_alternative<std::monostate>(value))
                    continue;
                tags.push_back(tables.key(key));
                tags.push_back(tables.value(value));
            }
            // Features are encoded into their own buffers first. The layer can then be skipped
            // when none survive, and the tables filled along the way can be written after them.
            std::string& bytes = features.emplace_back();
            protozero::pbf_writer f(bytes);
            // With no id the field is left out rather than written as 0.
            if (feature.id)
                f.add_uint64(1, *feature.id);
            if (!tags.empty())
                f.add_packed_uint32(2, tags.begin(), tags.end());
            f.add_enum(3, int(feature.type));
            f.add_packed_uint32(4, geometry.begin(), geometry.end());
        }
        if (features.empty())
            continue;
        std::string bytes;
        protozero::pbf_writer out(bytes);
        // Field 15 is the format version (2), field 1 the layer name, and field 5 the extent in
        // units per tile side.
        out.add_uint32(15, 2);
        out.add_string(1, layer.name.toStdString());
        out.add_uint32(5, layer.extent);
        for (const std::string& feature : features)
            out.add_message(2, feature);
        tables.write(out);
        writer.add_message(3, bytes);
    }
    // Copies the protobuf bytes into the returned QByteArray.
    return QByteArray(tile.data(), qsizetype(tile.size()));
}

} // namespace samplebackend
