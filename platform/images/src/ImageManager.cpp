/*
 * Loads images into target objects and hands each result to the target's setter and completion
 * handler. m_tasks holds at most one Task per target, keyed by the target pointer and stamped with
 * an increasing id. load answers bad addresses and memory cache hits at once; otherwise it starts
 * a GET whose reply signals collect bytes under maxReplyBytes. A finished download is decoded on
 * m_decodePool, and the decoded image goes into the memory cache. Every path ends in finish, which
 * drops any result whose target and id no longer match, so a replaced or cancelled load never
 * reaches its handlers.
 */
#include "images/ImageManager.h"

#include "dispatch/ThreadChecks.h"
#include "images/ImageDecoder.h"
#include "images/ImageErrors.h"

#include "ImageDiskCache.h"

#include <QCoreApplication>
#include <QDir>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QStandardPaths>
#include <QtConcurrent/QtConcurrentRun>

#include <utility>

namespace images {

namespace {

// 256 KiB is the most Qt buffers for one reply before replyReadyRead drains it.
constexpr qint64 kReadBufferSize = 256 * 1024;

} // namespace

ImageManager::Configuration ImageManager::Configuration::standard()
{
    Configuration configuration;
    const QString base = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    // Without a writable cache location the directory stays empty, and the constructor then sets
    // up no disk cache.
    if (!base.isEmpty())
        configuration.diskCacheDirectory = QDir(base).filePath(QStringLiteral("images"));
    return configuration;
}

ImageManager::ImageManager(Configuration configuration, QObject* parent)
    : QObject(parent)
    , m_configuration(std::move(configuration))
    , m_network(new QNetworkAccessManager(this))
    , m_memoryCache(m_configuration.memoryCacheBytes)
{
    // Zero or a negative count still gives one decode thread; decodeThreads = 0 yields 1.
    m_decodePool.setMaxThreadCount(std::max(1, m_configuration.decodeThreads));
    if (!m_configuration.diskCacheDirectory.isEmpty()) {
        // Parented to the network manager, so it lives exactly as long as the manager does.
        auto* diskCache = new ImageDiskCache(m_network);
        diskCache->setCacheDirectory(m_configuration.diskCacheDirectory);
        diskCache->setMaximumCacheSize(m_configuration.diskCacheBytes);
        m_network->setCache(diskCache);
    }
}

ImageManager::~ImageManager()
{
    // The keys are copied first because cancel erases from m_tasks while the loop runs.
    const QList<QObject*> targets = m_tasks.keys();
    for (QObject* target : targets)
        cancel(target);
    // Blocks until queued and running decodes have ended.
    m_decodePool.waitForDone();
}

ImageManager& ImageManager::shared()
{
    // The QPointer turns null if the application object deletes the instance, so a later call
    // builds a fresh one.
    static QPointer<ImageManager> instance;
    if (!instance)
        instance = new ImageManager(Configuration::standard(), QCoreApplication::instance());
    return *instance;
}

QString ImageManager::cacheKey(const QUrl& url)
{
    // The fully encoded URL text is the one key form used by load, the decode result and
    // memoryCachedImage.
    return url.toString(QUrl::FullyEncoded);
}

void ImageManager::load(QObject* target, const QUrl& url, const LoadOptions& options, ImageSetter setImage,
    ProgressHandler progress, CompletionHandler completion)
{
    YM_ASSERT_MAIN_THREAD();
    if (!target) {
        qWarning("images: a load without a target is ignored");
        return;
    }
    // Any earlier load on this target is dropped first, so its handlers never run.
    cancel(target);

    Task& task = m_tasks[target];
    // The id tells this load's callbacks apart from those of an earlier or later load on the same
    // target.
    task.id = m_nextId++;
    task.url = url;
    task.options = options;
    task.setImage = std::move(setImage);
    task.progress = std::move(progress);
    task.completion = std::move(completion);
    // A target destroyed mid-load cancels its task, so no stale pointer stays keyed in m_tasks.
    task.targetWatch = connect(target, &QObject::destroyed, this, [this, target] { cancel(target); });

    const quint64 id = task.id;
    // Results known at once still go through the event loop, so the handlers never run inside load
    // itself, and finish's id check discards them if another load or a cancel comes first.
    auto finishLater = [this, target, id](base::Result<QImage> result) {
        QMetaObject::invokeMethod(
            this, [this, target, id, result = std::move(result)] { finish(target, id, result); },
            Qt::QueuedConnection);
    };

    // A malformed or relative URL fails with BadAddress without touching the network.
    if (!url.isValid() || url.isRelative()) {
        finishLater(base::failure(makeError(ErrorCode::BadAddress)));
        return;
    }
    // A memory hit skips both the network and the decode.
    if (std::optional<QImage> cached = m_memoryCache.image(cacheKey(url))) {
        finishLater(*cached);
        return;
    }
    startDownload(target, task);
}

void ImageManager::startDownload(QObject* target, Task& task)
{
    QNetworkRequest request(task.url);
    // Uses a cached entry when the disk cache has one, and the network otherwise.
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::PreferCache);
    request.setTransferTimeout(m_configuration.transferTimeoutMs);
    QNetworkReply* reply = m_network->get(request);
    // Qt stops reading from the network while this much is waiting for us, so a reply that runs
    // past the byte limit is never held in full.
    reply->setReadBufferSize(kReadBufferSize);
    task.reply = reply;

    const quint64 id = task.id;
    connect(reply, &QNetworkReply::downloadProgress, this,
            [this, target, id](qint64 received, qint64 expected) { replyProgressed(target, id, received, expected); });
    connect(reply, &QNetworkReply::readyRead, this, [this, target, id] { replyReadyRead(target, id); });
    // The reply is captured because task.reply may already be cleared when this runs.
    connect(reply, &QNetworkReply::finished, this, [this, target, id, reply] { replyFinished(target, id, reply); });
}

void ImageManager::replyProgressed(QObject* target, quint64 id, qint64 received, qint64 expected)
{
    if (!isCurrent(target, id))
        return;
    // Stops as soon as the received or announced size passes the limit; an unknown total arrives
    // as -1 and never trips it.
    if (received > m_configuration.maxReplyBytes || expected > m_configuration.maxReplyBytes)
        return stopForSize(target, id);
    // The handler is copied, so a callback that starts or cancels a load on this target does not
    // destroy the function it is running in.
    ProgressHandler progress = m_tasks[target].progress;
    if (progress)
        progress(received, expected);
}

void ImageManager::replyReadyRead(QObject* target, quint64 id)
{
    if (!isCurrent(target, id))
        return;
    Task& task = m_tasks[target];
    if (!task.reply)
        return;
    // Checked before reading, so a chunk over the limit is never appended. With a 10 MB limit, 9.9
    // MB held plus 0.2 MB waiting stops the load.
    if (task.data.size() + task.reply->bytesAvailable() > m_configuration.maxReplyBytes)
        return stopForSize(target, id);
    task.data += task.reply->readAll();
}

void ImageManager::stopForSize(QObject* target, quint64 id)
{
    // The reply's own end (an abort) must not complete the load.
    QNetworkReply* reply = m_tasks[target].reply;
    // Cleared first, so a later cancel does not touch the aborted reply again.
    m_tasks[target].reply = nullptr;
    if (reply) {
        reply->disconnect(this);
        reply->abort();
        reply->deleteLater();
    }
    finish(target, id, base::failure(makeError(ErrorCode::TooLarge)));
}

void ImageManager::replyFinished(QObject* target, quint64 id, QNetworkReply* reply)
{
    // Deleted on every path, including the reply of a replaced load.
    reply->deleteLater();
    if (!isCurrent(target, id))
        return;
    m_tasks[target].reply = nullptr;

    // A reply without an HTTP status, such as one for a local file, reads as 0 and passes.
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (reply->error() != QNetworkReply::NoError || status >= 400) {
        finish(target, id, base::failure(makeError(ErrorCode::LoadFailed)));
        return;
    }
    // Moves the collected bytes out and leaves the task's buffer empty.
    QByteArray data = std::exchange(m_tasks[target].data, {});
    // The tail that readyRead has not read yet is held to the same limit.
    if (data.size() + reply->bytesAvailable() > m_configuration.maxReplyBytes) {
        finish(target, id, base::failure(makeError(ErrorCode::TooLarge)));
        return;
    }
    data += reply->readAll();
    decodeAndFinish(target, id, cacheKey(m_tasks[target].url), std::move(data));
}

void ImageManager::decodeAndFinish(QObject* target, quint64 id, const QString& key, QByteArray data)
{
    const qint64 maxPixels = m_configuration.maxPixels;
    // The pool thread gets its own data and limit. The continuation runs on this object's thread.
    QtConcurrent::run(&m_decodePool, [data = std::move(data), maxPixels] { return decodeImage(data, maxPixels); })
        .then(this, [this, target, id, key](base::Result<QImage> result) {
            // The image is cached before finish's id check, so a load cancelled during decoding
            // still leaves the image for a later load of the URL.
            if (result)
                m_memoryCache.insert(key, *result);
            finish(target, id, std::move(result));
        });
}

void ImageManager::finish(QObject* target, quint64 id, base::Result<QImage> result)
{
    if (!isCurrent(target, id))
        return;
    // The task is taken out before the handlers run, so they may safely start a new load on this
    // target.
    Task task = m_tasks.take(target);
    disconnect(task.targetWatch);

    // The handlers may start a new load on the same target: the task is already gone.
    if (result && !task.options.avoidAutoSetImage && task.setImage)
        task.setImage(*result);
    // Completion runs after the image is set and also receives failures.
    if (task.completion)
        task.completion(std::move(result));
}

bool ImageManager::isCurrent(QObject* target, quint64 id) const
{
    const auto found = m_tasks.constFind(target);
    // The target alone is not enough: the id must match as well, or the callback belongs to an
    // older load.
    return found != m_tasks.cend() && found->id == id;
}

void ImageManager::cancel(QObject* target)
{
    YM_ASSERT_MAIN_THREAD();
    const auto found = m_tasks.find(target);
    if (found == m_tasks.end())
        return;
    // Moved out before erasing, so the reply can still be aborted once the map no longer holds the
    // task.
    Task task = std::move(*found);
    m_tasks.erase(found);
    disconnect(task.targetWatch);
    if (task.reply) {
        // Disconnected before the abort, so the finished signal that abort raises does not reach
        // replyFinished.
        task.reply->disconnect(this);
        task.reply->abort();
        task.reply->deleteLater();
    }
}

bool ImageManager::isLoading(QObject* target) const
{
    // True from load until finish or cancel, including while a queued cache hit or failure waits.
    return m_tasks.contains(target);
}

std::optional<QImage> ImageManager::memoryCachedImage(const QUrl& url) const
{
    return m_memoryCache.image(cacheKey(url));
}

void ImageManager::setMemoryCacheBytes(qint64 bytes)
{
    YM_ASSERT_MAIN_THREAD();
    m_configuration.memoryCacheBytes = bytes;
    m_memoryCache.setMaxBytes(bytes);
}

void ImageManager::clearMemoryCache()
{
    m_memoryCache.clear();
}

void ImageManager::clearDiskCache()
{
    // There is no cache when no disk directory was configured.
    if (QAbstractNetworkCache* cache = m_network->cache())
        cache->clear();
}

} // namespace images
