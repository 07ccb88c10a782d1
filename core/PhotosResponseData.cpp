/*
 * Decodes the archive's "photo.getByBounds" result from JSON. The top-level decode reads the
 * "clusters" and "photos" arrays through decodeAll, which keeps all of a list or none of it, and
 * each element goes through Cluster::decode or Photo::decode. A missing required key makes the
 * element fail; optional keys fall back to defaults. Both element kinds read "geo" with
 * geoNumbers.
 */
#include "core/PhotosResponseData.h"

#include "core/JsonReading.h"

#include <QJsonArray>
#include <QJsonObject>

namespace core {
namespace {

// A JSON array of numbers; nothing when it is not an array or any element is not a number.
std::optional<GeoNumbers> geoNumbers(const QJsonValue& value)
{
    if (!value.isArray())
        return std::nullopt;
    GeoNumbers numbers;
    for (const QJsonValue& element : value.toArray()) {
        // One non-number rejects the whole array, for example [59.9, "30.3"].
        if (!element.isDouble())
            return std::nullopt;
        numbers.append(element.toDouble());
    }
    return numbers;
}

template <class Element>
QList<Element> decodeAll(const QJsonValue& value)
{
    // A missing or non-array key gives an empty list, the same as an empty array.
    if (!value.isArray())
        return {};
    const QJsonArray array = value.toArray();
    QList<Element> result;
    result.reserve(array.size());
    for (const QJsonValue& element : array) {
        auto decoded = Element::decode(element);
        // Elements already decoded are discarded as well: [good, bad] gives an empty list, not
        // [good].
        if (!decoded)
            return {};
        result.append(std::move(*decoded));
    }
    return result;
}

} // namespace

std::optional<PhotosResponseData::Cluster> PhotosResponseData::Cluster::decode(const QJsonValue& value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    const auto geo = geoNumbers(object.value(QLatin1String("geo")));
    auto count = json::wholeNumber(object.value(QLatin1String("c")));
    // A "geo" of any length, even empty, passes here; its length is checked on conversion.
    if (!geo || !count)
        return std::nullopt;
    return Cluster{*geo, *count};
}

std::optional<PhotosResponseData::Photo> PhotosResponseData::Photo::decode(const QJsonValue& value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    const auto cid = json::wholeNumber(object.value(QLatin1String("cid")));
    const auto year = json::wholeInt(object.value(QLatin1String("year")));
    const auto year2 = json::wholeInt(object.value(QLatin1String("year2")));
    const QJsonValue file = object.value(QLatin1String("file"));
    const QJsonValue title = object.value(QLatin1String("title"));
    // Any of the five required keys missing or of the wrong type fails the whole photo.
    if (!cid || !year || !year2 || !file.isString() || !title.isString())
        return std::nullopt;

    Photo photo;
    photo.cid = *cid;
    photo.file = file.toString();
    photo.year = *year;
    photo.year2 = *year2;
    photo.title = title.toString();
    const QJsonValue dir = object.value(QLatin1String("dir"));
    // A non-string "dir" keeps the default unknown, and an unrecognized text also maps to unknown.
    if (dir.isString())
        photo.dir = shotDirectionFromText(dir.toString()).value_or(ShotDirection::unknown);
    // A missing or bad "geo" gives no numbers instead of failing; the conversion later drops such
    // a photo.
    photo.geo = geoNumbers(object.value(QLatin1String("geo"))).value_or(GeoNumbers{});
    return photo;
}

std::optional<QList<PhotosResponseData::Photo>> PhotosResponseData::Photo::decodeList(const QJsonValue& value)
{
    // Unlike decodeAll, a failure here gives nothing rather than an empty list, so a caller can
    // tell a bad list from an empty one.
    if (!value.isArray())
        return std::nullopt;
    QList<Photo> photos;
    for (const QJsonValue& element : value.toArray()) {
        auto photo = decode(element);
        if (!photo)
            return std::nullopt;
        photos.append(std::move(*photo));
    }
    return photos;
}

std::optional<PhotosResponseData> PhotosResponseData::decode(const QJsonValue& value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    PhotosResponseData data;
    // Any object decodes, even one with neither key.
    data.clusters = decodeAll<Cluster>(object.value(QLatin1String("clusters")));
    data.photos = decodeAll<Photo>(object.value(QLatin1String("photos")));
    return data;
}

} // namespace core
