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
    : maxBytes_(std::max<qint64>(maxBytes, 0))
    , cache_(maxBytes_ > 0 ? kibibytes(maxBytes_) : 0)
{
}

std::optional<QImage> MemoryCache::image(const QString& key) const
{
    if (const QImage* found = cache_.object(key))
        return *found;
    return std::nullopt;
}

void MemoryCache::insert(const QString& key, const QImage& image)
{
    if (image.isNull() || maxBytes_ <= 0)
        return;
    cache_.insert(key, new QImage(image), kibibytes(image.sizeInBytes()));
}

void MemoryCache::clear()
{
    cache_.clear();
}

qint64 MemoryCache::totalBytes() const
{
    return qint64(cache_.totalCost()) * 1024;
}

} // namespace images
