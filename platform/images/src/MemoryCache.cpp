#include "images/MemoryCache.h"

#include <algorithm>
#include <limits>

namespace images {

namespace {

qsizetype kibibytes(qint64 bytes)
{
    const qint64 kib = (bytes + 1023) / 1024;
    return qsizetype(std::clamp<qint64>(kib, 1, std::numeric_limits<int>::max()));
}

} // namespace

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
    m_cache.insert(key, new QImage(image), kibibytes(image.sizeInBytes()));
}

void MemoryCache::clear()
{
    m_cache.clear();
}

qint64 MemoryCache::totalBytes() const
{
    return qint64(m_cache.totalCost()) * 1024;
}

} // namespace images
