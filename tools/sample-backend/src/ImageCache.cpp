#include "samplebackend/ImageCache.h"

namespace samplebackend {

ImageCache::ImageCache(qsizetype capacityBytes) : capacity_(capacityBytes) {}

std::optional<QByteArray> ImageCache::find(const QString& key)
{
    std::lock_guard lock(mutex_);
    const auto it = index_.constFind(key);
    if (it == index_.constEnd())
        return std::nullopt;
    entries_.splice(entries_.begin(), entries_, *it);
    return entries_.front().second;
}

void ImageCache::insert(const QString& key, QByteArray bytes)
{
    std::lock_guard lock(mutex_);
    if (const auto it = index_.constFind(key); it != index_.constEnd()) {
        bytes_ -= (*it)->second.size();
        entries_.erase(*it);
        index_.erase(it);
    }
    if (bytes.size() > capacity_)
        return;
    bytes_ += bytes.size();
    entries_.emplace_front(key, std::move(bytes));
    index_.insert(key, entries_.begin());
    while (bytes_ > capacity_) {
        const Entry& last = entries_.back();
        bytes_ -= last.second.size();
        index_.remove(last.first);
        entries_.pop_back();
    }
}

qsizetype ImageCache::totalBytes() const
{
    std::lock_guard lock(mutex_);
    return bytes_;
}

qsizetype ImageCache::count() const
{
    std::lock_guard lock(mutex_);
    return static_cast<qsizetype>(entries_.size());
}

} // namespace samplebackend
