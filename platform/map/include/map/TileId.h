#pragma once

#include <QtGlobal>

#include <cstddef>
#include <functional>

namespace map {

// A square of the tile pyramid: at level z the world is 2^z tiles wide and high, x from
// the antimeridian eastwards, y from the north edge southwards.
struct TileId {
    int z = 0;
    int x = 0;
    int y = 0;

    TileId parent() const { return {z - 1, x >> 1, y >> 1}; }
    friend bool operator==(const TileId&, const TileId&) = default;
};

} // namespace map

template <>
struct std::hash<::map::TileId> {
    std::size_t operator()(const ::map::TileId& id) const noexcept
    {
        return std::hash<quint64>()((quint64(quint32(id.z)) << 58) ^ (quint64(quint32(id.x)) << 29) ^ quint64(quint32(id.y)));
    }
};
