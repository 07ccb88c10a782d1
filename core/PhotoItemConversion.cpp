/*
 * Turns decoded archive photo and cluster objects into the PhotoItem and ClusterItem values the
 * screens use, and forms single image URLs from a base address. Photo conversions share one
 * ImageAddresses object per call, so all items built from one list point at the same address
 * maker. Objects whose "geo" or file name cannot be used are left out, not reported.
 */
#include "core/PhotoItemConversion.h"

#include "core/Config/BuildSettings.h"

namespace core {

QUrl fullImageAddress(const QString& baseAddress, const QString& file)
{
    return ImageAddresses(baseAddress).full(file);
}

QUrl previewImageAddress(const QString& baseAddress, const QString& file)
{
    return ImageAddresses(baseAddress).preview(file);
}

std::optional<PhotoItem> makePhotoItem(const PhotosResponseData::Photo& photo, const QString& baseAddress)
{
    return makePhotoItem(photo, std::make_shared<const ImageAddresses>(baseAddress));
}

// The addresses keep the file name; their URLs are made when a screen asks for them.
std::optional<PhotoItem> makePhotoItem(const PhotosResponseData::Photo& photo, const std::shared_ptr<const ImageAddresses>& addresses)
{
    // At least latitude and longitude, geo[0] and geo[1], are needed; further numbers are ignored.
    // The file name is checked now because the item keeps only the name and its URLs are built
    // later.
    if (photo.geo.size() < 2 || !addresses->makesValidAddresses(photo.file))
        return std::nullopt;
    PhotoItem item;
    item.id = photo.cid;
    item.location = {photo.geo[0], photo.geo[1]};
    item.direction = photo.dir;
    item.file = ImageAddress(addresses, ImageAddresses::Folder::full, photo.file);
    item.thumb = ImageAddress(addresses, ImageAddresses::Folder::preview, photo.file);
    item.title = photo.title;
    item.yearFrom = photo.year;
    item.yearTo = photo.year2;
    return item;
}

QList<PhotoItem> photoItems(const QList<PhotosResponseData::Photo>& photos, const QString& baseAddress)
{
    // One address maker for the whole list rather than one per photo.
    const auto addresses = std::make_shared<const ImageAddresses>(baseAddress);
    QList<PhotoItem> items;
    items.reserve(photos.size());
    for (const auto& photo : photos) {
        // Stricter than makePhotoItem: a "geo" of three numbers passes there but is dropped here.
        if (photo.geo.size() != 2)
            continue;
        if (auto item = makePhotoItem(photo, addresses))
            items.append(std::move(*item));
    }
    return items;
}

QList<PhotoItem> photoItems(const QList<PhotosResponseData::Photo>& photos)
{
    return photoItems(photos, BuildSettings::archiveBaseAddress());
}

std::optional<ClusterItem> makeClusterItem(const PhotosResponseData::Cluster& cluster)
{
    if (cluster.geo.size() < 2)
        return std::nullopt;
    return ClusterItem{cluster.c, {cluster.geo[0], cluster.geo[1]}};
}

} // namespace core
