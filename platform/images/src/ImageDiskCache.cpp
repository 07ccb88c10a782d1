/*
 * Gives replies that may be stored but carry no expiration date a lifetime of
 * kDefaultLifetimeSeconds before Qt's disk cache stores them.
 */
#include "ImageDiskCache.h"

#include <QDateTime>

namespace images {

QIODevice* ImageDiskCache::prepare(const QNetworkCacheMetaData& metaData)
{
    if (!metaData.saveToDisk() || metaData.expirationDate().isValid())
        return QNetworkDiskCache::prepare(metaData);
    QNetworkCacheMetaData withLifetime = metaData;
    // 7 * 24 * 60 * 60 = 604800 seconds, so seven days from now in UTC.
    withLifetime.setExpirationDate(QDateTime::currentDateTimeUtc().addSecs(kDefaultLifetimeSeconds));
    return QNetworkDiskCache::prepare(withLifetime);
}

} // namespace images
