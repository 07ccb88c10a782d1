#pragma once

#include <QCache>
#include <QImage>
#include <QString>

#include <optional>

namespace images {

// Decoded images by address, bounded by the bytes of their bitmaps; the least recently used
// go first. What it drops (evicted, replaced or cleared) is reported to
// base::MemoryRelease::process(). Not thread-safe: the image manager uses it on the main
// thread only.
class MemoryCache {
public:
    explicit MemoryCache(qint64 maxBytes);

    std::optional<QImage> image(const QString& key) const;
    // An image bigger than the whole cache is not kept.
    void insert(const QString& key, const QImage& image);
    void clear();
    // A new bound; the least recently used images beyond it go at once.
    void setMaxBytes(qint64 maxBytes);

    qint64 maxBytes() const { return m_maxBytes; }
    qint64 totalBytes() const;
    int count() const { return m_cache.count(); }

private:
    void reportDropped(qint64 costBefore, qint64 costAdded) const;

    qint64 m_maxBytes;
    // Costs are counted in KiB so that large limits fit QCache's integer costs.
    mutable QCache<QString, QImage> m_cache;
};

} // namespace images
