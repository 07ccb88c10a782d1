#pragma once

#include <QNetworkDiskCache>

namespace images {

// Qt's disk cache with a default lifetime for replies that state none: image servers often send
// neither Expires nor max-age, and without a lifetime every later load would go back to the
// server. Replies that forbid storing or demand revalidation keep their own rules.
class ImageDiskCache : public QNetworkDiskCache {
public:
    static constexpr qint64 kDefaultLifetimeSeconds = 7 * 24 * 60 * 60;

    using QNetworkDiskCache::QNetworkDiskCache;

    QIODevice* prepare(const QNetworkCacheMetaData& metaData) override;
};

} // namespace images
