#pragma once

#include "samplebackend/Dataset.h"
#include "samplebackend/ImageCache.h"
#include "samplebackend/ImageRenderer.h"
#include "samplebackend/Server.h"

#include <QByteArray>
#include <QString>

#include <mutex>
#include <optional>

namespace samplebackend {

// The archive's images: JPEG bytes for a file name of the dataset, drawn on first use
// and kept in a bounded cache. Thread-safe.
class ImageStore {
public:
    static constexpr qsizetype defaultCacheBytes = 64 * 1024 * 1024;

    explicit ImageStore(const Dataset& dataset, qsizetype cacheBytes = defaultCacheBytes);

    // Empty when the dataset has no photo with that file name.
    std::optional<QByteArray> jpeg(ImageKind kind, const QString& file);

    // A file name that answers an HTML page instead of a picture (ends in ".html").
    static bool isHtmlFile(const QString& file);
    static QByteArray htmlPage(const QString& file);

private:
    const Dataset& m_dataset;
    ImageCache m_cache;
    std::mutex m_renderMutex;
};

// GET /_p/a/<file>: full image (1024x768 JPEG); GET /_p/h/<file>: preview (300x225 JPEG).
// An unknown file gets 404; a file name ending in ".html" gets an HTML page with 200, for
// testing how clients treat a reply that is not an image. `dataset` must outlive the server.
void registerImageRoutes(Server& server, const Dataset& dataset);

} // namespace samplebackend
