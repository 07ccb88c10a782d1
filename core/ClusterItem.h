#pragma once

#include "core/Coordinate2D.h"

#include <QHashFunctions>

#include <bit>
#include <cstdint>
#include <functional>

namespace core {

// A cluster of photos: how many, and where. Equal when count and both coordinates are equal
// as doubles (0.0 equals -0.0; NaN equals nothing); equal values hash alike.
struct ClusterItem {
    qint64 count = 0;
    Coordinate2D location;

    friend bool operator==(const ClusterItem& a, const ClusterItem& b)
    {
        return a.count == b.count && a.location.latitude == b.location.latitude
            && a.location.longitude == b.location.longitude;
    }
};

using Cluster = ClusterItem;

namespace detail {
inline std::uint64_t coordinateBits(double value) noexcept { return std::bit_cast<std::uint64_t>(value == 0.0 ? 0.0 : value); }
} // namespace detail

inline size_t qHash(const ClusterItem& cluster, size_t seed = 0) noexcept
{
    return qHashMulti(seed, cluster.count, detail::coordinateBits(cluster.location.latitude),
                      detail::coordinateBits(cluster.location.longitude));
}

} // namespace core

template <>
struct std::hash<core::ClusterItem> {
    size_t operator()(const core::ClusterItem& cluster) const noexcept { return core::qHash(cluster); }
};
