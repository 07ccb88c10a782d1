#include "images/ImageManager.h"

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

namespace images {

ImageManager::Configuration ImageManager::Configuration::standard()
{
    Configuration configuration;
    const QString base = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    if (!base.isEmpty())
        configuration.diskCacheDirectory = QDir(base).filePath(QStringLiteral("images"));
    return configuration;
}

ImageManager::ImageManager(Configuration configuration, QObject* parent)
    : QObject(parent)
    , configuration_(std::move(configuration))
    , network_(new QNetworkAccessManager(this))
    , memoryCache_(configuration_.memoryCacheBytes)
{
    decodePool_.setMaxThreadCount(std::max(1, configuration_.decodeThreads));
    if (!configuration_.diskCacheDirectory.isEmpty()) {
        auto* diskCache = new ImageDiskCache(network_);
        diskCache->setCacheDirectory(configuration_.diskCacheDirectory);
        diskCache->setMaximumCacheSize(configuration_.diskCacheBytes);
        network_->setCache(diskCache);
    }
}

ImageManager::~ImageManager()
{
    const QList<QObject*> targets = tasks_.keys();
    for (QObject* target : targets)
        cancel(target);
    decodePool_.waitForDone();
}

ImageManager& ImageManager::shared()
{
    static QPointer<ImageManager> instance;
    if (!instance)
        instance = new ImageManager(Configuration::standard(), QCoreApplication::instance());
    return *instance;
}

QString ImageManager::cacheKey(const QUrl& url)
{
    return url.toString(QUrl::FullyEncoded);
}

void ImageManager::load(QObject* target, const QUrl& url, const LoadOptions& options, ImageSetter setImage,
    ProgressHandler progress, CompletionHandler completion)
{
    if (!target) {
        qWarning("images: a load without a target is ignored");
        return;
    }
    cancel(target);

    Task& task = tasks_[target];
    task.id = nextId_++;
    task.url = url;
    task.options = options;
    task.setImage = std::move(setImage);
    task.progress = std::move(progress);
    task.completion = std::move(completion);
    task.targetWatch = connect(target, &QObject::destroyed, this, [this, target] { cancel(target); });

    const quint64 id = task.id;
    auto finishLater = [this, target, id](base::Result<QImage> result) {
        QMetaObject::invokeMethod(
            this, [this, target, id, result = std::move(result)] { finish(target, id, result); },
            Qt::QueuedConnection);
    };

    if (!url.isValid() || url.isRelative()) {
        finishLater(base::failure(makeError(ErrorCode::BadAddress)));
        return;
    }
    if (std::optional<QImage> cached = memoryCache_.image(cacheKey(url))) {
        finishLater(*cached);
        return;
    }
    startDownload(target, task);
}

void ImageManager::startDownload(QObject* target, Task& task)
{
    QNetworkRequest request(task.url);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::PreferCache);
    request.setTransferTimeout(configuration_.transferTimeoutMs);
    QNetworkReply* reply = network_->get(request);
    task.reply = reply;

    const quint64 id = task.id;
    connect(reply, &QNetworkReply::downloadProgress, this, [this, target, id](qint64 received, qint64 expected) {
        if (!isCurrent(target, id))
            return;
        ProgressHandler progress = tasks_[target].progress;
        if (progress)
            progress(received, expected);
    });
    connect(reply, &QNetworkReply::finished, this, [this, target, id, reply] { replyFinished(target, id, reply); });
}

void ImageManager::replyFinished(QObject* target, quint64 id, QNetworkReply* reply)
{
    reply->deleteLater();
    if (!isCurrent(target, id))
        return;
    tasks_[target].reply = nullptr;

    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (reply->error() != QNetworkReply::NoError || status >= 400) {
        finish(target, id, base::failure(makeError(ErrorCode::LoadFailed)));
        return;
    }
    decodeAndFinish(target, id, cacheKey(tasks_[target].url), reply->readAll());
}

void ImageManager::decodeAndFinish(QObject* target, quint64 id, const QString& key, QByteArray data)
{
    const qint64 maxPixels = configuration_.maxPixels;
    QtConcurrent::run(&decodePool_, [data = std::move(data), maxPixels] { return decodeImage(data, maxPixels); })
        .then(this, [this, target, id, key](base::Result<QImage> result) {
            if (result)
                memoryCache_.insert(key, *result);
            finish(target, id, std::move(result));
        });
}

void ImageManager::finish(QObject* target, quint64 id, base::Result<QImage> result)
{
    if (!isCurrent(target, id))
        return;
    Task task = tasks_.take(target);
    disconnect(task.targetWatch);

    // The handlers may start a new load on the same target: the task is already gone.
    if (result && !task.options.avoidAutoSetImage && task.setImage)
        task.setImage(*result);
    if (task.completion)
        task.completion(std::move(result));
}

bool ImageManager::isCurrent(QObject* target, quint64 id) const
{
    const auto found = tasks_.constFind(target);
    return found != tasks_.cend() && found->id == id;
}

void ImageManager::cancel(QObject* target)
{
    const auto found = tasks_.find(target);
    if (found == tasks_.end())
        return;
    Task task = std::move(*found);
    tasks_.erase(found);
    disconnect(task.targetWatch);
    if (task.reply) {
        task.reply->disconnect(this);
        task.reply->abort();
        task.reply->deleteLater();
    }
}

bool ImageManager::isLoading(QObject* target) const
{
    return tasks_.contains(target);
}

std::optional<QImage> ImageManager::memoryCachedImage(const QUrl& url) const
{
    return memoryCache_.image(cacheKey(url));
}

void ImageManager::clearMemoryCache()
{
    memoryCache_.clear();
}

void ImageManager::clearDiskCache()
{
    if (QAbstractNetworkCache* cache = network_->cache())
        cache->clear();
}

} // namespace images
