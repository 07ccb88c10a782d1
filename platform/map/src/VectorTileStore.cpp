/*
 * A least-recently-used cache: m_entries is kept most-recent-first, m_index maps each id to its
 * list node for direct lookup, and m_bytes is the sum of the entries' bytes. Every public method
 * takes the mutex, and trimLocked expects it to be held already.
 */
#include "VectorTileStore.h"

namespace map::detail {

std::shared_ptr<const VectorTile> VectorTileStore::find(const TileId& tile)
{
    std::lock_guard lock(m_mutex);
    const auto found = m_index.find(tile);
    if (found == m_index.end())
        return nullptr;
    // splice moves the node to the front without invalidating iterators, so m_index stays valid.
    m_entries.splice(m_entries.begin(), m_entries, found->second);
    return found->second->data;
}

bool VectorTileStore::contains(const TileId& tile) const
{
    std::lock_guard lock(m_mutex);
    return m_index.contains(tile);
}

void VectorTileStore::insert(const TileId& tile, std::shared_ptr<const VectorTile> data)
{
    // Measured before taking the lock; a null tile is stored and counts as zero bytes.
    const qint64 bytes = data ? data->byteSize() : 0;
    std::lock_guard lock(m_mutex);
    // Replacing an id first removes its old entry and bytes, so each id appears once.
    if (const auto found = m_index.find(tile); found != m_index.end()) {
        m_bytes -= found->second->bytes;
        m_entries.erase(found->second);
        m_index.erase(found);
    }
    m_entries.push_front({tile, std::move(data), bytes});
    m_index[tile] = m_entries.begin();
    m_bytes += bytes;
    trimLocked();
}

void VectorTileStore::setWanted(std::span<const TileId> tiles)
{
    std::lock_guard lock(m_mutex);
    // Does not trim; tiles no longer wanted can go at the next insert or setMaxBytes.
    m_wanted = std::unordered_set<TileId>(tiles.begin(), tiles.end());
}

void VectorTileStore::setMaxBytes(qint64 bytes)
{
    std::lock_guard lock(m_mutex);
    m_maxBytes = bytes;
    trimLocked();
}

void VectorTileStore::trimLocked()
{
    auto entry = m_entries.end();
    // Evicts from the least recent end and skips wanted tiles, so the total can stay above the
    // limit when only wanted tiles remain. Example: limit 100 with A 60 (wanted) and then B 50
    // totals 110; B goes and 60 remains.
    while (m_bytes > m_maxBytes && entry != m_entries.begin()) {
        --entry;
        if (m_wanted.contains(entry->id))
            continue;
        m_bytes -= entry->bytes;
        m_index.erase(entry->id);
        // erase returns the following node, so the next decrement reaches the one before the
        // erased entry.
        entry = m_entries.erase(entry);
    }
}

qint64 VectorTileStore::maxBytes() const
{
    std::lock_guard lock(m_mutex);
    return m_maxBytes;
}

qint64 VectorTileStore::totalBytes() const
{
    std::lock_guard lock(m_mutex);
    return m_bytes;
}

int VectorTileStore::count() const
{
    std::lock_guard lock(m_mutex);
    return int(m_entries.size());
}

} // namespace map::detail
