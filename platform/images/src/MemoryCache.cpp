/*
 * Keeps decoded images in a QCache whose costs are counted in kibibytes and bounded by m_maxBytes.
 * Every change reports the bytes the cache let go to the process's memory release tracker.
 */
#include "images/MemoryCache.h"

#include "base/MemoryRelease.h"

#include <algorithm>
#include <limits>

namespace images {

namespace {

qsizetype kibibytes(qint64 bytes)
{
    // Rounds up to whole KiB and clamps to 1 through INT_MAX: 1 byte gives 1, 1025 bytes give 2,
    // and 0 gives 1.
    const qint64 kib = (bytes + 1023) / 1024;
    return qsizetype(std::clamp<qint64>(kib, 1, std::numeric_limits<int>::max()));
}

} // namespace

// A negative limit counts as zero, which means a cache of cost 0 that stores nothing.
MemoryCache::MemoryCache(qint64 maxBytes)
    : m_maxBytes(std::max<qint64>(maxBytes, 0))
    , m_cache(m_maxBytes > 0 ? kibibytes(m_maxBytes) : 0)
{
}

std::optional<QImage> MemoryCache::image(const QString& key) const
{
    if (const QImage* found = m_cache.object(key))
        return *found;
    return std::nullopt;
}

void MemoryCache::insert(const QString& key, const QImage& image)
{
    if (image.isNull() || m_maxBytes <= 0)
        return;
    const qint64 before = m_cache.totalCost();
    const qsizetype cost = kibibytes(image.sizeInBytes());
    // QCache owns the copy and may evict older entries to make room, or reject the new one when
    // its cost alone exceeds the limit.
    m_cache.insert(key, new QImage(image), cost);
    reportDropped(before, cost);
}

void MemoryCache::clear()
{
    const qint64 before = m_cache.totalCost();
    m_cache.clear();
    reportDropped(before, 0);
}

void MemoryCache::setMaxBytes(qint64 maxBytes)
{
    m_maxBytes = std::max<qint64>(maxBytes, 0);
    const qint64 before = m_cache.totalCost();
    m_cache.setMaxCost(m_maxBytes > 0 ? kibibytes(m_maxBytes) : 0);
    reportDropped(before, 0);
}

void MemoryCache::reportDropped(qint64 costBefore, qint64 costAdded) const
{
    // An image refused for its size counts as dropped too: its copy was made and let go.
    const qint64 dropped = costBefore + costAdded - qint64(m_cache.totalCost());
    // With 100 KiB before, 40 KiB added and 120 KiB after, 20 KiB were dropped, reported as 20480
    // bytes.
    base::MemoryRelease::process().noteDropped(dropped * 1024);
}

qint64 MemoryCache::totalBytes() const
{
    return qint64(m_cache.totalCost()) * 1024;
}

} // namespace images
