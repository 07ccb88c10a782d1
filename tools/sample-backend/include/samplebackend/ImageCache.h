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

    const qsizetype m_capacity;
    mutable std::mutex m_mutex;
    std::list<Entry> m_entries; // most recently used first
    QHash<QString, std::list<Entry>::iterator> m_index;
    qsizetype m_bytes = 0;
};

} // namespace samplebackend
