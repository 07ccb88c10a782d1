#include "VectorTileGeometry.h"

#include "VectorTileRefusal.h"

#include <protozero/varint.hpp>

#include <algorithm>

namespace map::detail {

namespace {

enum Command : quint32 { MoveTo = 1, LineTo = 2, ClosePath = 7 };

// Reads command and parameter integers with the cursor, counting what is left so that no
// command count is believed beyond the integers that follow it.
class CommandReader {
public:
    CommandReader(const char* data, std::size_t size, const GeometryBounds& bounds)
        : m_data(data), m_end(data + size), m_bounds(bounds)
    {
        // Each varint ends in the one byte without the continuation bit; a last byte with it
        // set is a truncated integer, which decoding refuses.
        m_left = std::count_if(m_data, m_end, [](char byte) { return (quint8(byte) & 0x80) == 0; });
    }

    bool atEnd() const { return m_data == m_end; }

    // The next command integer as its id and count, with the parameters of every repetition
    // still to come.
    std::pair<quint32, quint32> command()
    {
        const quint32 value = integer();
        const quint32 id = value & 0x7;
        const quint32 count = value >> 3;
        if (id != MoveTo && id != LineTo && id != ClosePath)
            refuseTile();
        if (id != ClosePath && qint64(count) * 2 > m_left)
            refuseTile();
        return {id, count};
    }

    // Moves the cursor by the next parameter pair and answers where it now is.
    QPoint move()
    {
        m_x += protozero::decode_zigzag32(integer());
        m_y += protozero::decode_zigzag32(integer());
        if (m_x < m_bounds.min || m_x > m_bounds.max || m_y < m_bounds.min || m_y > m_bounds.max)
            refuseTile();
        return QPoint(int(m_x), int(m_y));
    }

private:
    quint32 integer()
    {
        if (m_left <= 0)
            refuseTile();
        --m_left;
        const quint64 value = protozero::decode_varint(&m_data, m_end);
        if (value > 0xffffffffu)
            refuseTile();
        return quint32(value);
    }

    const char* m_data;
    const char* m_end;
    const GeometryBounds& m_bounds;
    qint64 m_left = 0;
    qint64 m_x = 0;
    qint64 m_y = 0;
};

void spend(qint64& pointsLeft, quint32 count)
{
    pointsLeft -= count;
    if (pointsLeft < 0)
        refuseTile(ErrorCode::VectorTileTooLarge);
}

// Points: MoveTo commands, each point a parameter pair.
void decodePoints(CommandReader& reader, qint64& pointsLeft, std::vector<std::vector<QPoint>>& parts)
{
    std::vector<QPoint> points;
    while (!reader.atEnd()) {
        const auto [id, count] = reader.command();
        if (id != MoveTo || count == 0)
            refuseTile();
        spend(pointsLeft, count);
        points.reserve(points.size() + count);
        for (quint32 i = 0; i < count; ++i)
            points.push_back(reader.move());
    }
    parts.push_back(std::move(points));
}

// Line strings or rings: each a MoveTo with one point, then LineTo commands whose points
// each move the cursor, then (rings only) ClosePath. A ring has at least three points.
void decodePaths(CommandReader& reader, bool rings, qint64& pointsLeft, std::vector<std::vector<QPoint>>& parts)
{
    enum class Expect { MoveTo, LineTo, Anything };
    Expect expect = Expect::MoveTo;
    QPoint start;
    std::vector<QPoint> part;
    while (!reader.atEnd()) {
        const auto [id, count] = reader.command();
        switch (id) {
        case MoveTo:
            if (count != 1 || expect == Expect::LineTo || (rings && expect == Expect::Anything))
                refuseTile();
            if (expect == Expect::Anything)
                parts.push_back(std::move(part));
            spend(pointsLeft, 1);
            start = reader.move();
            expect = Expect::LineTo;
            break;
        case LineTo:
            if (count == 0 || expect == Expect::MoveTo)
                refuseTile();
            spend(pointsLeft, count);
            if (expect == Expect::LineTo) {
                // The part is made once its size is known.
                part = std::vector<QPoint>();
                part.reserve(std::size_t(count) + 1);
                part.push_back(start);
            } else {
                part.reserve(part.size() + count);
            }
            for (quint32 i = 0; i < count; ++i) {
                const QPoint point = reader.move();
                if (point == part.back())
                    refuseTile();
                part.push_back(point);
            }
            expect = Expect::Anything;
            break;
        default: // ClosePath
            if (!rings || count != 1 || expect != Expect::Anything || part.size() < 3)
                refuseTile();
            parts.push_back(std::move(part));
            expect = Expect::MoveTo;
            break;
        }
    }
    if (expect == Expect::LineTo || (rings && expect == Expect::Anything))
        refuseTile();
    if (expect == Expect::Anything)
        parts.push_back(std::move(part));
}

} // namespace

void decodeGeometry(const char* data, std::size_t size, GeometryType type, const GeometryBounds& bounds,
                    qint64& pointsLeft, std::vector<std::vector<QPoint>>& parts)
{
    // Decoders may leave the geometry of an unknown type alone.
    if (type == GeometryType::Unknown)
        return;
    if (size == 0)
        refuseTile();
    CommandReader reader(data, size, bounds);
    switch (type) {
    case GeometryType::Point:
        decodePoints(reader, pointsLeft, parts);
        break;
    case GeometryType::LineString:
        decodePaths(reader, false, pointsLeft, parts);
        break;
    case GeometryType::Polygon:
        decodePaths(reader, true, pointsLeft, parts);
        break;
    case GeometryType::Unknown:
        break;
    }
}

} // namespace map::detail
