#pragma once

#include <QNetworkDiskCache>
#include <QString>

namespace map {

// The disk cache of a map view's network access manager: a QNetworkDiskCache whose entries are
// kept under tileCacheKey() of each address, so no file holds a key or token, in a folder only
// the owner may open (0700, its subfolders too) with files only the owner may read (0600),
// whatever the process's umask.
//
// A folder left by an earlier version, whose files hold whole addresses, is emptied when the
// cache first opens it. Used where its network access manager is.
class TileDiskCache : public QNetworkDiskCache {
    Q_OBJECT
public:
    explicit TileDiskCache(const QString& folder, qint64 maximumBytes, QObject* parent = nullptr);

    QNetworkCacheMetaData metaData(const QUrl& url) override;
    void updateMetaData(const QNetworkCacheMetaData& metaData) override;
    QIODevice* data(const QUrl& url) override;
    bool remove(const QUrl& url) override;
    QIODevice* prepare(const QNetworkCacheMetaData& metaData) override;
    void insert(QIODevice* device) override;

public slots:
    void clear() override;

public:

    // The file that holds the entry of `url`, whether it exists or not; empty when the cache
    // has no data folder.
    QString fileFor(const QUrl& url) const;

private:
    // Takes group and other access from `folder` and what is inside it (its folders alone, or all).
    void keepTreePrivate(const QString& folder, bool foldersOnly) const;

    QString m_dataFolder;
    QHash<QIODevice*, QUrl> m_inserting;
};

} // namespace map
