#pragma once

#include "map/TileId.h"
#include "map/VectorTile.h"

#include <list>
#include <memory>
#include <mutex>
#include <span>
#include <unordered_map>
#include <unordered_set>

namespace map::detail {

// Decoded vector tiles by id, bounded by their estimated bytes; the least recently used go
// first, never one of the tiles last wanted. Safe to use from any thread.
class VectorTileStore {
public:
    explicit VectorTileStore(qint64 maxBytes) : m_maxBytes(maxBytes) {}

    std::shared_ptr<const VectorTile> find(const TileId& tile);
    bool contains(const TileId& tile) const;
    void insert(const TileId& tile, std::shared_ptr<const VectorTile> data);
    void setWanted(std::span<const TileId> tiles);
    void setMaxBytes(qint64 bytes);

    qint64 maxBytes() const;
    qint64 totalBytes() const;
    int count() const;

private:
    struct Entry {
        TileId id;
        std::shared_ptr<const VectorTile> data;
        qint64 bytes = 0;
    };

    void trimLocked();

    mutable std::mutex m_mutex;
    qint64 m_maxBytes;
    qint64 m_bytes = 0;
    std::list<Entry> m_entries; // most recently used first
    std::unordered_map<TileId, std::list<Entry>::iterator> m_index;
    std::unordered_set<TileId> m_wanted;
};

} // namespace map::detail
