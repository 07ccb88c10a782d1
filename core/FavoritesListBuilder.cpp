#include "core/FavoritesListBuilder.h"

#include <bit>
#include <cstdint>
#include <limits>

namespace core {

namespace {

std::optional<int> year(qint64 value)
{
    if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
        return std::nullopt;
    return int(value);
}

bool sameNumber(double a, double b)
{
    return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}

// The same stored record, field for field.
bool sameRecord(const RealmPhoto& a, const RealmPhoto& b)
{
    return a.objectKey() == b.objectKey() && a.cid == b.cid && a.year1 == b.year1 && a.year2 == b.year2 && sameNumber(a.lat, b.lat)
        && sameNumber(a.lng, b.lng) && a.direction == b.direction && a.file == b.file && a.preview == b.preview && a.title == b.title;
}

} // namespace

QList<Photo> FavoritesListBuilder::build(const QList<RealmPhoto>& records)
{
    QList<Photo> photos;
    photos.reserve(records.size());
    QList<qsizetype> photoIndex;
    photoIndex.reserve(records.size());
    qsizetype last = 0;
    for (const RealmPhoto& record : records) {
        // Both builds list the records in the store's order, by ascending key: step over the
        // last build's records that are gone, and take over the photo of one left unchanged.
        while (last < m_lastRecords.size() && m_lastRecords[last].objectKey() < record.objectKey())
            ++last;
        if (last < m_lastRecords.size() && sameRecord(m_lastRecords[last], record)) {
            const qsizetype index = m_lastPhotoIndex[last++];
            photoIndex.append(index < 0 ? -1 : photos.size());
            if (index >= 0)
                photos.append(m_lastPhotos[index]);
            continue;
        }
        auto item = photo(record);
        photoIndex.append(item ? photos.size() : -1);
        if (item)
            photos.append(std::move(*item));
    }
    m_lastRecords = records;
    m_lastPhotoIndex = std::move(photoIndex);
    m_lastPhotos = photos;
    return photos;
}

// "scheme://authority" followed by a plain path: the parsed start with that path set, which is
// the address that parsing the whole text gives, without parsing the same start again.
std::optional<QUrl> FavoritesListBuilder::addressAfterKnownStart(const QString& text)
{
    const auto pathStart = AddressStart::pathStart(text);
    if (!pathStart)
        return std::nullopt;
    const QStringView start = QStringView(text).left(*pathStart);
    if (start != m_start.text())
        m_start = AddressStart(start);
    return m_start.withPath(text.sliced(*pathStart));
}

// Read as the photo models read an address made from an archive file name (tolerantly), so that
// a migrated record holding a raw name reads back like the photo stored now. A strictly valid
// start followed by a plain path reads the same in either mode.
std::optional<QUrl> FavoritesListBuilder::address(const QString& text)
{
    if (auto url = addressAfterKnownStart(text))
        return url;
    QUrl url(text, QUrl::TolerantMode);
    if (!url.isValid() || url.isRelative())
        return std::nullopt;
    return url;
}

std::optional<Photo> FavoritesListBuilder::photo(const RealmPhoto& record)
{
    const auto direction = shotDirectionFromText(record.direction);
    const auto yearFrom = year(record.year1);
    const auto yearTo = year(record.year2);
    if (!direction || !yearFrom || !yearTo)
        return std::nullopt;
    auto file = address(record.file);
    if (!file)
        return std::nullopt;
    auto thumb = address(record.preview);
    if (!thumb)
        return std::nullopt;
    Photo photo;
    photo.id = record.cid;
    photo.location = Coordinate2D{record.lat, record.lng};
    photo.direction = *direction;
    photo.file = std::move(*file);
    photo.thumb = std::move(*thumb);
    photo.title = record.title;
    photo.yearFrom = *yearFrom;
    photo.yearTo = *yearTo;
    return photo;
}

} // namespace core
