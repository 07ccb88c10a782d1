#include "map/TileDiskCache.h"

#include "map/TileCacheKey.h"

#include "base/PrivateFiles.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>

#include <cstring>

namespace map {

namespace {

QNetworkCacheMetaData withoutSecrets(QNetworkCacheMetaData metaData)
{
    metaData.setUrl(tileCacheKey(metaData.url()));
    return metaData;
}

// In a cache folder whose entries are all kept under keys without secrets.
constexpr char kKeylessMark[] = ".keyless";

} // namespace

TileDiskCache::TileDiskCache(const QString& folder, qint64 maximumBytes, QObject* parent)
    : QNetworkDiskCache(parent)
{
    if (!base::makePrivateFolder(folder)) {
        qWarning("map: the tile cache folder cannot be made; tiles are not kept on disk");
        return;
    }
    setCacheDirectory(folder);
    setMaximumCacheSize(maximumBytes);
    // Entries kept by an earlier version, under whole addresses, go; the mark says they went.
    const QString mark = QDir(folder).filePath(QString::fromLatin1(kKeylessMark));
    if (!QFileInfo::exists(mark)) {
        clear();
        QFile file(mark);
        if (file.open(QIODevice::WriteOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner))
            file.close();
    }
    // The cache's own layout: its data folder (named after the cache's format) and the one for
    // entries being written.
    const QDir root(cacheDirectory());
    for (const QString& name : root.entryList({QStringLiteral("data*")}, QDir::Dirs | QDir::NoDotAndDotDot))
        m_dataFolder = root.filePath(name);
    // Files were kept private as they were written; the folders follow the umask when made.
    keepTreePrivate(cacheDirectory(), true);
}

void TileDiskCache::keepTreePrivate(const QString& folder, bool foldersOnly) const
{
    base::keepPrivate(folder);
    const QDir::Filters entriesOf = foldersOnly ? QDir::Dirs : QDir::AllEntries | QDir::System;
    QDirIterator entries(folder, entriesOf | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    while (entries.hasNext())
        base::keepPrivate(entries.next());
}

QString TileDiskCache::fileFor(const QUrl& url) const
{
    if (m_dataFolder.isEmpty() || !url.isValid())
        return {};
    // QNetworkDiskCache names an entry after the SHA-1 of its address (without password and
    // fragment): the first 8 digits, base 36, of the hash's first 8 bytes read as a number, in
    // the subfolder named by the last digit's code mod 16.
    const QUrl plain = url.adjusted(QUrl::RemovePassword | QUrl::RemoveFragment);
    const QByteArray hash = QCryptographicHash::hash(plain.toEncoded(), QCryptographicHash::Sha1);
    qlonglong number = 0;
    std::memcpy(&number, hash.constData(), sizeof number);
    const QByteArray id = QByteArray::number(number, 36).left(8);
    const uint bucket = uint(uchar(id.back())) % 16;
    return QDir(m_dataFolder).filePath(QString::number(bucket, 16) + u'/' + QString::fromLatin1(id) + QStringLiteral(".d"));
}

QNetworkCacheMetaData TileDiskCache::metaData(const QUrl& url)
{
    QNetworkCacheMetaData found = QNetworkDiskCache::metaData(tileCacheKey(url));
    if (found.isValid())
        found.setUrl(url);
    return found;
}

void TileDiskCache::updateMetaData(const QNetworkCacheMetaData& metaData)
{
    QNetworkDiskCache::updateMetaData(withoutSecrets(metaData));
    const QString file = fileFor(tileCacheKey(metaData.url()));
    if (!file.isEmpty() && QFileInfo::exists(file))
        base::keepPrivate(file);
}

QIODevice* TileDiskCache::data(const QUrl& url) { return QNetworkDiskCache::data(tileCacheKey(url)); }

bool TileDiskCache::remove(const QUrl& url)
{
    const QUrl key = tileCacheKey(url);
    m_inserting.removeIf([&key](const auto& entry) { return entry.value() == key; });
    return QNetworkDiskCache::remove(key);
}

void TileDiskCache::clear()
{
    QNetworkDiskCache::clear();
    if (!cacheDirectory().isEmpty())
        keepTreePrivate(cacheDirectory(), true); // the folders it makes again
}

QIODevice* TileDiskCache::prepare(const QNetworkCacheMetaData& metaData)
{
    const QNetworkCacheMetaData kept = withoutSecrets(metaData);
    QIODevice* device = QNetworkDiskCache::prepare(kept);
    if (device)
        m_inserting.insert(device, kept.url());
    return device;
}

void TileDiskCache::insert(QIODevice* device)
{
    const QUrl key = m_inserting.take(device);
    QNetworkDiskCache::insert(device);
    if (m_dataFolder.isEmpty())
        return;
    // Its files are the owner's alone whatever way Qt writes them (today 0600 already, its
    // folders follow the umask): take what others could have.
    const QString file = fileFor(key);
    if (!file.isEmpty() && QFileInfo::exists(file))
        base::keepPrivate(file);
    else
        keepTreePrivate(m_dataFolder, false); // named otherwise by this Qt: look at every file
}

} // namespace map
