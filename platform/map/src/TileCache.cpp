/*
 * Keeps tile images in memory up to a byte budget, least recently used first to go. m_entries
 * holds the tiles most recent first, m_index maps each tile to its list node, and m_bytes sums the
 * image sizes. Every method holds m_mutex. Trimming drops unseen tiles from the old end, and the
 * bytes dropped are reported to base::MemoryRelease once the lock is released.
 */
#include "map/TileCache.h"

#include "base/MemoryRelease.h"

namespace map {

TileCache::TileCache(qint64 maxBytes) : m_maxBytes(std::max<qint64>(0, maxBytes)) {}

std::optional<QImage> TileCache::find(const TileId& tile)
{
    std::lock_guard lock(m_mutex);
    const auto it = m_index.find(tile);
    if (it == m_index.end())
        return std::nullopt;
    // splice moves the node to the front without invalidating the iterator stored in m_index.
    m_entries.splice(m_entries.begin(), m_entries, it->second);
    return it->second->second;
}

bool TileCache::contains(const TileId& tile) const
{
    std::lock_guard lock(m_mutex);
    return m_index.contains(tile);
}

void TileCache::insert(const TileId& tile, const QImage& image)
{
    qint64 dropped = 0;
    {
        std::lock_guard lock(m_mutex);
        // A replaced tile is removed first so its bytes leave the total. If the new image exceeds
        // the whole budget, it is not kept, and the old one stays removed.
        if (const auto it = m_index.find(tile); it != m_index.end())
            removeLocked(it->second);
        if (image.sizeInBytes() > m_maxBytes)
            return;
        m_entries.emplace_front(tile, image);
        m_index.emplace(tile, m_entries.begin());
        m_bytes += image.sizeInBytes();
        dropped = trimLocked();
    }
    base::MemoryRelease::process().noteDropped(dropped);
}

void TileCache::clear()
{
    qint64 dropped = 0;
    {
        std::lock_guard lock(m_mutex);
        m_entries.clear();
        m_index.clear();
        dropped = std::exchange(m_bytes, 0);
    }
    base::MemoryRelease::process().noteDropped(dropped);
}

void TileCache::setVisible(std::span<const TileId> tiles)
{
    qint64 dropped = 0;
    {
        std::lock_guard lock(m_mutex);
        m_visible.clear();
        m_visible.insert(tiles.begin(), tiles.end());
        dropped = trimLocked();
    }
    base::MemoryRelease::process().noteDropped(dropped);
}

void TileCache::setMaxBytes(qint64 maxBytes)
{
    qint64 dropped = 0;
    {
        std::lock_guard lock(m_mutex);
        m_maxBytes = std::max<qint64>(0, maxBytes);
        dropped = trimLocked();
    }
    base::MemoryRelease::process().noteDropped(dropped);
}

qint64 TileCache::maxBytes() const
{
    std::lock_guard lock(m_mutex);
    return m_maxBytes;
}

qint64 TileCache::totalBytes() const
{
    std::lock_guard lock(m_mutex);
    return m_bytes;
}

int TileCache::count() const
{
    std::lock_guard lock(m_mutex);
    return int(m_entries.size());
}

void TileCache::removeLocked(std::list<Entry>::iterator entry)
{
    m_bytes -= entry->second.sizeInBytes();
    m_index.erase(entry->first);
    m_entries.erase(entry);
}

qint64 TileCache::trimLocked()
{
    // From the least recently used, passing over the view's tiles.
    const qint64 before = m_bytes;
    auto entry = m_entries.end();
    // Visible tiles are passed over, so the total can stay above m_maxBytes when the visible tiles
    // alone exceed it.
    while (m_bytes > m_maxBytes && entry != m_entries.begin()) {
        --entry;
        if (m_visible.contains(entry->first))
            continue;
        // std::exchange moves entry to the following node before the erase. The next --entry then
        // lands on the node before the removed one.
        removeLocked(std::exchange(entry, std::next(entry)));
    }
    return before - m_bytes;
}

} // namespace map
