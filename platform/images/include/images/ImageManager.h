#pragma once

#include "images/LoadHandlers.h"
#include "images/MemoryCache.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QThreadPool>
#include <QUrl>

class QNetworkAccessManager;
class QNetworkReply;

namespace images {

// Downloads images by address, decodes them off the main thread and keeps them in a memory
// cache and a disk cache, both keyed by the address.
//
// Loads are made for a target (an image view, or any QObject standing for one); a target has at
// most one load at a time:
// - load() on a target that is still loading cancels the older load first;
// - a cancelled or replaced load never calls its handlers again (neither progress nor
//   completion); only the newest load of a target completes;
// - every load that is not cancelled completes exactly once, on the main thread, on a later turn
//   of the event loop than the load() call (also when the image comes from the memory cache);
// - progress is reported as the network reply delivers bytes. In this implementation that is the
//   main thread, but callers must treat it as any thread;
// - a target that is destroyed cancels its load.
// A reply with an HTTP error status, bytes that are not an image, a bitmap above the pixel
// limit, or a download longer than the byte limit (stopped as soon as it passes it) completes
// with an error (no image). The manager lives on the main thread and is used there.
class ImageManager : public QObject {
    Q_OBJECT
public:
    struct Configuration {
        QString diskCacheDirectory;                  // empty: no disk cache
        qint64 diskCacheBytes = 200LL * 1024 * 1024;
        qint64 memoryCacheBytes = 100LL * 1024 * 1024;
        qint64 maxPixels = 100'000'000;              // larger bitmaps are refused
        qint64 maxReplyBytes = 64LL * 1024 * 1024;   // longer downloads are stopped and refused
        int decodeThreads = 2;
        int transferTimeoutMs = 15'000;              // a reply silent this long fails

        // The disk cache in the user's cache folder ("images" below QStandardPaths::CacheLocation).
        static Configuration standard();
    };

    explicit ImageManager(Configuration configuration, QObject* parent = nullptr);
    ~ImageManager() override;

    // The manager image views use unless given another; created on first use with the standard
    // configuration, on the main thread.
    static ImageManager& shared();

    // Starts loading `url` for `target` (a load without a target is ignored, with a warning).
    // Unless `options.avoidAutoSetImage` is set, `setImage` receives the image just before
    // `completion` does. Any handler may be empty.
    void load(QObject* target, const QUrl& url, const LoadOptions& options, ImageSetter setImage,
        ProgressHandler progress, CompletionHandler completion);

    // Cancels the target's current load, if any; its handlers are not called.
    void cancel(QObject* target);

    bool isLoading(QObject* target) const;

    std::optional<QImage> memoryCachedImage(const QUrl& url) const;
    void clearMemoryCache();
    // A new bound for the memory cache (the program sets it from its memory budget at start).
    void setMemoryCacheBytes(qint64 bytes);
    qint64 memoryCacheBytes() const { return m_memoryCache.maxBytes(); }
    void clearDiskCache();

    const Configuration& configuration() const { return m_configuration; }

private:
    struct Task {
        quint64 id = 0;
        QUrl url;
        LoadOptions options;
        ImageSetter setImage;
        ProgressHandler progress;
        CompletionHandler completion;
        QPointer<QNetworkReply> reply;
        QByteArray data; // what the reply has delivered so far
        QMetaObject::Connection targetWatch;
    };

    void startDownload(QObject* target, Task& task);
    void replyProgressed(QObject* target, quint64 id, qint64 received, qint64 expected);
    void replyReadyRead(QObject* target, quint64 id);
    void stopForSize(QObject* target, quint64 id);
    void replyFinished(QObject* target, quint64 id, QNetworkReply* reply);
    void decodeAndFinish(QObject* target, quint64 id, const QString& key, QByteArray data);
    void finish(QObject* target, quint64 id, base::Result<QImage> result);
    bool isCurrent(QObject* target, quint64 id) const;

    static QString cacheKey(const QUrl& url);

    Configuration m_configuration;
    QNetworkAccessManager* m_network;
    MemoryCache m_memoryCache;
    QThreadPool m_decodePool;
    QHash<QObject*, Task> m_tasks;
    quint64 m_nextId = 1;
};

} // namespace images
