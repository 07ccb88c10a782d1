#include "core/FavoritesListBuilder.h"

#include <limits>

namespace core {

namespace {

std::optional<int> year(qint64 value)
{
    if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
        return std::nullopt;
    return int(value);
}

} // namespace

QList<Photo> FavoritesListBuilder::build(const QList<RealmPhoto>& records)
{
    QList<Photo> photos;
    photos.reserve(records.size());
    used_.reserve(records.size() * 2);
    for (const RealmPhoto& record : records) {
        if (auto item = photo(record))
            photos.append(std::move(*item));
    }
    known_ = std::exchange(used_, {});
    return photos;
}

std::optional<QUrl> FavoritesListBuilder::address(const QString& text)
{
    if (auto known = known_.constFind(text); known != known_.constEnd()) {
        used_.insert(text, *known);
        return *known;
    }
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || url.isRelative())
        return std::nullopt;
    used_.insert(text, url);
    return url;
}

std::optional<Photo> FavoritesListBuilder::photo(const RealmPhoto& record)
{
    const auto direction = shotDirectionFromText(record.direction);
    const auto file = address(record.file);
    const auto thumb = address(record.preview);
    const auto yearFrom = year(record.year1);
    const auto yearTo = year(record.year2);
    if (!direction || !file || !thumb || !yearFrom || !yearTo)
        return std::nullopt;
    Photo photo;
    photo.id = record.cid;
    photo.location = Coordinate2D{record.lat, record.lng};
    photo.direction = *direction;
    photo.file = *file;
    photo.thumb = *thumb;
    photo.title = record.title;
    photo.yearFrom = *yearFrom;
    photo.yearTo = *yearTo;
    return photo;
}

} // namespace core
