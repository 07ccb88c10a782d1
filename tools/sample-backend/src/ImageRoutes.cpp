#include "samplebackend/ImageRoutes.h"

#include <memory>

namespace samplebackend {

ImageStore::ImageStore(const Dataset& dataset, qsizetype cacheBytes) : m_dataset(dataset), m_cache(cacheBytes) {}

std::optional<QByteArray> ImageStore::jpeg(ImageKind kind, const QString& file)
{
    const ArchivePhoto* photo = m_dataset.findByFile(file);
    if (!photo)
        return std::nullopt;
    // The prefix keeps the two sizes of one file apart, e.g. "a/x.jpg" and "h/x.jpg".
    const QString key = (kind == ImageKind::full ? QStringLiteral("a/") : QStringLiteral("h/")) + file;
    if (auto cached = m_cache.find(key))
        return cached;
    QByteArray bytes;
    {
        // One picture at a time: drawing is heavy and fonts are shared.
        std::lock_guard lock(m_renderMutex);
        // Looked up again under the lock because another request may have rendered this key while
        // this one waited.
        if (auto cached = m_cache.find(key))
            return cached;
        bytes = ImageRenderer::toJpeg(ImageRenderer::render(*photo, ImageRenderer::size(kind)));
    }
    // A failed encoding is reported as missing and is never cached.
    if (bytes.isEmpty())
        return std::nullopt;
    m_cache.insert(key, bytes);
    return bytes;
}

bool ImageStore::isHtmlFile(const QString& file)
{
    return file.endsWith(QLatin1String(".html"));
}

QByteArray ImageStore::htmlPage(const QString& file)
{
    return QString("<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>Photo unavailable</title></head>"
                   "<body><h1>Photo unavailable</h1><p>%1 cannot be shown right now.</p></body></html>\n")
        .arg(file.toHtmlEscaped())
        .toUtf8();
}

void registerImageRoutes(Server& server, const Dataset& dataset)
{
    auto store = std::make_shared<ImageStore>(dataset);
    server.get(R"(/_p/([ah])/(.+))", [store](const httplib::Request& request, httplib::Response& response) {
        const ImageKind kind = request.matches[1] == "a" ? ImageKind::full : ImageKind::preview;
        const QString file = QString::fromStdString(request.matches[2]);
        if (ImageStore::isHtmlFile(file)) {
            const QByteArray page = ImageStore::htmlPage(file);
            response.set_content(page.constData(), static_cast<std::size_t>(page.size()), "text/html; charset=utf-8");
            return;
        }
        const auto bytes = store->jpeg(kind, file);
        if (!bytes) {
            response.status = 404;
            response.set_content("404 Not Found\n", "text/plain; charset=utf-8");
            return;
        }
        response.set_content(bytes->constData(), static_cast<std::size_t>(bytes->size()), "image/jpeg");
    });
}

} // namespace samplebackend
