/*
 * Decodes the compact binary basemap into named layers of features whose points are projected to
 * unit Mercator coordinates, and serves the copy built into the application's resources. A private
 * ByteReader walks the bytes with a sticky failure flag, so decode reads on after an error and
 * checks once at the end, while counts are bounded by the bytes left so that a corrupt count
 * cannot make it reserve huge vectors. builtin decodes once, on its first call, and every later
 * call returns that same result, whether success or failure; layer and layerNames then read the
 * decoded layers.
 */
#include "map/Basemap.h"

#include "FeatureBounds.h"
#include "Resources.h"
#include "map/Errors.h"
#include "map/Mercator.h"

#include <QFile>

#include <cmath>
#include <cstring>

// Layout of the compact basemap (all numbers little-endian):
//   "YMBM", version byte 1,
//   float64 scaleX, scaleY, translateX, translateY  (longitude = translateX + x * scaleX, ...)
//   varint layer count, then per layer:
//     varint name length, name (UTF-8), kind byte (1 polygon, 2 line), varint feature count,
//     per feature: varint part count, per part: varint point count, then per point the
//     zigzag varint differences of the integer x and y from the previous point of the part.

namespace map {

namespace {

// Reads forward through a byte array it does not own, so the array must outlive the reader. Once
// any read runs past the end, m_ok stays false and every later read yields zero or empty.
class ByteReader {
public:
    explicit ByteReader(const QByteArray& bytes) : m_bytes(bytes) {}

    bool ok() const { return m_ok; }
    qint64 remaining() const { return m_bytes.size() - m_position; }

    quint8 byte()
    {
        if (remaining() < 1) {
            m_ok = false;
            return 0;
        }
        return quint8(m_bytes[m_position++]);
    }

    quint64 varint()
    {
        // Base-128 with the low group first: each byte gives seven bits and a clear high bit ends
        // the number, e.g. bytes 0xAC 0x02 give 0x2C + (2 << 7) = 300. A number still open after
        // ten bytes fails; a truncated one returns what was read, with the flag already cleared by
        // byte().
        quint64 value = 0;
        for (int shift = 0; shift < 64 && m_ok; shift += 7) {
            const quint8 next = byte();
            value |= quint64(next & 0x7f) << shift;
            if (!(next & 0x80))
                return value;
        }
        m_ok = false;
        return 0;
    }

    qint64 zigzag()
    {
        const quint64 value = varint();
        // Maps 0, 1, 2, 3, 4 to 0, -1, 1, -2, 2; e.g. 3 gives (3 >> 1) ^ -1 = 1 ^ ~0 = -2.
        return qint64(value >> 1) ^ -qint64(value & 1);
    }

    // A count of items that each take at least `minBytes` of what is left.
    qint64 count(int minBytes)
    {
        // E.g. with 10 bytes left and minBytes 2, any count above 5 fails. Returning 0 on failure
        // keeps the caller's loops and reserves from running.
        const quint64 value = varint();
        if (value > quint64(remaining() / minBytes))
            m_ok = false;
        return m_ok ? qint64(value) : 0;
    }

    double float64()
    {
        // Gathers eight bytes, low first, into a bit pattern and copies it into a double. Past the
        // end, the missing bytes count as zero and the flag is cleared.
        quint64 bits = 0;
        for (int i = 0; i < 8; ++i)
            bits |= quint64(byte()) << (8 * i);
        double value = 0;
        std::memcpy(&value, &bits, sizeof value);
        return value;
    }

    QByteArray bytes(qint64 size)
    {
        if (size > remaining()) {
            m_ok = false;
            return {};
        }
        const auto result = m_bytes.mid(m_position, size);
        m_position += size;
        return result;
    }

private:
    const QByteArray& m_bytes;
    qint64 m_position = 0;
    bool m_ok = true;
};

} // namespace

base::Result<Basemap> Basemap::decode(const QByteArray& bytes)
{
    ByteReader reader(bytes);
    // Too short an input makes bytes(4) return empty, which fails the comparison.
    if (reader.bytes(4) != "YMBM" || reader.byte() != 1)
        return base::failure(makeError(ErrorCode::BasemapCorrupt));
    const double scaleX = reader.float64();
    const double scaleY = reader.float64();
    const double translateX = reader.float64();
    const double translateY = reader.float64();
    // Written as !(s > 0) so that NaN scales fail too.
    if (!(scaleX > 0) || !(scaleY > 0) || !std::isfinite(translateX) || !std::isfinite(translateY))
        return base::failure(makeError(ErrorCode::BasemapCorrupt));

    Basemap basemap;
    // A layer takes at least three bytes: name length, kind and feature count. Further on, a
    // feature or a part needs at least one byte, a point two.
    const qint64 layerCount = reader.count(3);
    for (qint64 l = 0; l < layerCount && reader.ok(); ++l) {
        // A failed length yields count 0 and an empty name; the loop then stops and the check at
        // the end rejects the input.
        const QString name = QString::fromUtf8(reader.bytes(reader.count(1)));
        const quint8 kind = reader.byte();
        if (kind != 1 && kind != 2)
            return base::failure(makeError(ErrorCode::BasemapCorrupt));
        auto collection = std::make_shared<FeatureCollection>();
        const qint64 featureCount = reader.count(1);
        collection->features.reserve(std::size_t(featureCount));
        for (qint64 f = 0; f < featureCount && reader.ok(); ++f) {
            Feature feature;
            feature.kind = kind == 1 ? Feature::Kind::Polygon : Feature::Kind::Line;
            const qint64 partCount = reader.count(1);
            for (qint64 p = 0; p < partCount && reader.ok(); ++p) {
                const qint64 pointCount = reader.count(2);
                std::vector<QPointF> part;
                part.reserve(std::size_t(pointCount));
                // Differences restart from zero in each part, so a part's first point is absolute.
                qint64 x = 0;
                qint64 y = 0;
                for (qint64 i = 0; i < pointCount && reader.ok(); ++i) {
                    x += reader.zigzag();
                    y += reader.zigzag();
                    // Each axis is translate + integer * scale, e.g. x = 10, scaleX = 0.001,
                    // translateX = 5 gives 5.01.
                    part.push_back(mercator::toUnit({translateY + double(y) * scaleY, translateX + double(x) * scaleX}));
                }
                // Adds the declared count; if reading stopped short, the whole decode fails at the
                // end, so the total never reaches a caller.
                collection->pointCount += pointCount;
                feature.parts.push_back(std::move(part));
            }
            // Only polygons with at least one part are oriented; every feature is measured.
            if (feature.kind == Feature::Kind::Polygon && !feature.parts.empty())
                detail::orientPolygon(feature.parts, 0);
            detail::measure(feature);
            collection->features.push_back(std::move(feature));
        }
        // A repeated layer name keeps the last layer read.
        basemap.m_layers[name] = std::move(collection);
    }
    // Trailing bytes are rejected as well as short input.
    if (!reader.ok() || reader.remaining() != 0)
        return base::failure(makeError(ErrorCode::BasemapCorrupt));
    return basemap;
}

const base::Result<Basemap>& Basemap::builtin()
{
    // A function-local static is initialised once, even when first called from several threads at
    // once.
    static const base::Result<Basemap> basemap = [] {
        // Done before opening the resource path so that the embedded file can be found; a file
        // that cannot be opened is reported as corrupt.
        detail::initResources();
        QFile file(QStringLiteral(":/map/basemap.bin"));
        if (!file.open(QIODevice::ReadOnly))
            return base::Result<Basemap>(base::failure(makeError(ErrorCode::BasemapCorrupt)));
        return decode(file.readAll());
    }();
    return basemap;
}

std::shared_ptr<const FeatureCollection> Basemap::layer(const QString& name) const
{
    const auto it = m_layers.find(name);
    // An unknown name yields null rather than an empty collection.
    return it == m_layers.end() ? nullptr : it->second;
}

QStringList Basemap::layerNames() const
{
    QStringList names;
    for (const auto& [name, layer] : m_layers)
        names.append(name);
    return names;
}

} // namespace map
