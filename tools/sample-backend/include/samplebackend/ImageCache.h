#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

#include <list>
#include <mutex>
#include <optional>
#include <utility>

namespace samplebackend {

// Encoded images by key, least recently used dropped first once the total size passes
// the capacity. Thread-safe.
class ImageCache {
public:
    explicit ImageCache(qsizetype capacityBytes);

    std::optional<QByteArray> find(const QString& key);
    void insert(const QString& key, QByteArray bytes);

    qsizetype totalBytes() const;
    qsizetype count() const;

private:
    using Entry = std::pair<QString, QByteArray>;

    const qsizetype capacity_;
    mutable std::mutex mutex_;
    std::list<Entry> entries_; // most recently used first
    QHash<QString, std::list<Entry>::iterator> index_;
    qsizetype bytes_ = 0;
};

} // namespace samplebackend
