#pragma once

#include <QHashFunctions>

#include <compare>
#include <cstddef>
#include <functional>

namespace kit {

// An element's place in a sectioned collection: the section, and the item within it.
struct IndexPath {
    int section = 0;
    int item = 0;

    friend auto operator<=>(const IndexPath&, const IndexPath&) = default;
};

inline size_t qHash(const IndexPath& path, size_t seed = 0) { return qHashMulti(seed, path.section, path.item); }

} // namespace kit

template <>
struct std::hash<kit::IndexPath> {
    size_t operator()(const kit::IndexPath& path) const noexcept { return kit::qHash(path); }
};
