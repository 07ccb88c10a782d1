/*
 * Keeps byte arrays under string keys in a least-recently-used cache bounded by their total size,
 * with one mutex guarding every method. A list holds entries newest first and a hash maps each key
 * to its list node. find moves a hit to the front. insert replaces any old entry, then evicts from
 * the back until the total fits.
 */
#include "samplebackend/ImageCache.h"

namespace samplebackend {

ImageCache::ImageCache(qsizetype capacityBytes) : m_capacity(capacityBytes) {}

std::optional<QByteArray> ImageCache::find(const QString& key)
{
    std::lock_guard lock(m_mutex);
    const auto it = m_index.constFind(key);
    if (it == m_index.constEnd())
        return std::nullopt;
    // splice relinks the node without invalidating the iterator stored in m_index.
    m_entries.splice(m_entries.begin(), m_entries, *it);
    return m_entries.front().second;
}

void ImageCache::insert(const QString& key, QByteArray bytes)
{
    std::lock_guard lock(m_mutex);
    if (const auto it = m_index.constFind(key); it != m_index.constEnd()) {
        m_bytes -= (*it)->second.size();
        m_entries.erase(*it);
        m_index.erase(it);
    }
    // An entry larger than the whole capacity is not stored, and any older entry under the key is
    // already gone.
    if (bytes.size() > m_capacity)
        return;
    m_bytes += bytes.size();
    m_entries.emplace_front(key, std::move(bytes));
    m_index.insert(key, m_entries.begin());
    while (m_bytes > m_capacity) {
        const Entry& last = m_entries.back();
        m_bytes -= last.second.size();
        m_index.remove(last.first);
        m_entries.pop_back();
    }
}

qsizetype ImageCache::totalBytes() const
{
    std::lock_guard lock(m_mutex);
    return m_bytes;
}

qsizetype ImageCache::count() const
{
    std::lock_guard lock(m_mutex);
    return static_cast<qsizetype>(m_entries.size());
}

} // namespace samplebackend
