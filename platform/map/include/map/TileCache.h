#pragma once

#include "map/TileId.h"

#include <QImage>

#include <list>
#include <mutex>
#include <optional>
#include <span>
#include <unordered_map>
#include <unordered_set>
#include <utility>

namespace map {

// Rendered tiles by id, bounded by the bytes of their images; the least recently used go
// first, but never a tile of the current view (setVisible()): a view that needs more than
// the bound holds all its tiles, over it, rather than dropping one of them for another.
// What it drops (evicted or cleared) is reported to base::MemoryRelease::process(), outside
// the cache's lock, so that the allocator can give it back to the system.
// Safe to use from any thread.
class TileCache {
public:
    explicit TileCache(qint64 maxBytes);

    // The tile's image (counts as a use), or nothing.
    std::optional<QImage> find(const TileId& tile);
    bool contains(const TileId& tile) const;
    // Replaces an image already kept for the tile. An image bigger than the cache is not kept.
    void insert(const TileId& tile, const QImage& image);
    void clear();

    // The tiles of the current view, replacing the previous ones.
    void setVisible(std::span<const TileId> tiles);
    // A new bound; tiles beyond it go at once (those of the view stay).
    void setMaxBytes(qint64 maxBytes);

    qint64 maxBytes() const;
    qint64 totalBytes() const;
    int count() const;

private:
    using Entry = std::pair<TileId, QImage>;

    void removeLocked(std::list<Entry>::iterator entry);
    // Returns the bytes dropped.
    qint64 trimLocked();

    mutable std::mutex m_mutex;
    qint64 m_maxBytes;
    std::list<Entry> m_entries; // most recently used first
    std::unordered_map<TileId, std::list<Entry>::iterator> m_index;
    std::unordered_set<TileId> m_visible;
    qint64 m_bytes = 0;
};

} // namespace map
