#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

namespace photos {

// A place on the earth in degrees.
struct GeoLocation {
    double latitude = 0;
    double longitude = 0;
};

// What a new photo carries in its EXIF data.
struct AssetMetadata {
    std::optional<GeoLocation> location;  // GPS position
    std::optional<QDateTime> creationDate;  // original date, with its offset from UTC
};

// A photo of an album: a JPEG file named by the library.
struct Asset {
    QString identifier;  // the library's own id; the file is <identifier>.jpg
    QString filePath;
    AssetMetadata metadata;  // as read back from the file
};

enum class AlbumPosition { front, end };

} // namespace photos
