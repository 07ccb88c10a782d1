#pragma once

#include "core/ClusterItem.h"
#include "core/ImageAddresses.h"
#include "core/PhotoItem.h"
#include "core/PhotosResponseData.h"

#include <QList>
#include <QString>

#include <memory>
#include <optional>

namespace core {

// An archive photo object with at least two "geo" numbers as a PhotoItem, its image addresses
// formed from `baseAddress` ("/_p/a/" and "/_p/h/" followed by the file name) when asked for.
// Nothing when "geo" is too short or the addresses do not make valid URLs.
std::optional<PhotoItem> makePhotoItem(const PhotosResponseData::Photo& photo, const QString& baseAddress);
std::optional<PhotoItem> makePhotoItem(const PhotosResponseData::Photo& photo,
                                       const std::shared_ptr<const ImageAddresses>& addresses);

// The photos whose "geo" holds exactly two numbers, in order, as PhotoItems; others are dropped.
// The base address defaults to the archive's.
QList<PhotoItem> photoItems(const QList<PhotosResponseData::Photo>& photos);
QList<PhotoItem> photoItems(const QList<PhotosResponseData::Photo>& photos, const QString& baseAddress);

// A cluster object as a ClusterItem; nothing when "geo" holds fewer than two numbers.
std::optional<ClusterItem> makeClusterItem(const PhotosResponseData::Cluster& cluster);

// The image addresses of a file name.
QUrl fullImageAddress(const QString& baseAddress, const QString& file);
QUrl previewImageAddress(const QString& baseAddress, const QString& file);

} // namespace core
