#pragma once

#include "map/TileId.h"

#include <QImage>

#include <list>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <utility>

namespace map {

// Rendered tiles by id, bounded by the bytes of their images; the least recently used go
// first. Safe to use from any thread.
class TileCache {
public:
    explicit TileCache(qint64 maxBytes);

    // The tile's image (counts as a use), or nothing.
    std::optional<QImage> find(const TileId& tile);
    bool contains(const TileId& tile) const;
    // Replaces an image already kept for the tile. An image bigger than the cache is not kept.
    void insert(const TileId& tile, const QImage& image);
    void clear();

    qint64 maxBytes() const { return m_maxBytes; }
    qint64 totalBytes() const;
    int count() const;

private:
    using Entry = std::pair<TileId, QImage>;

    void removeLocked(std::list<Entry>::iterator entry);

    const qint64 m_maxBytes;
    mutable std::mutex m_mutex;
    std::list<Entry> m_entries; // most recently used first
    std::unordered_map<TileId, std::list<Entry>::iterator> m_index;
    qint64 m_bytes = 0;
};

} // namespace map
