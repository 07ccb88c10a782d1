#pragma once

#include "core/GeoNumbers.h"
#include "core/ShotDirection.h"

#include <QJsonValue>
#include <QList>
#include <QString>

#include <optional>

namespace core {

// The archive's answer to "photo.getByBounds": its clusters and photos.
// Each list decodes on its own: one bad element empties that list and only that list.
struct PhotosResponseData {
    // The archive's cluster object: "geo" (latitude, longitude, ...) and "c" (photo count).
    struct Cluster {
        GeoNumbers geo;
        qint64 c = 0;

        friend bool operator==(const Cluster&, const Cluster&) = default;

        // Both keys are required; a missing or malformed one gives nothing.
        static std::optional<Cluster> decode(const QJsonValue& value);
    };

    // The archive's photo object. "cid", "file", "year", "year2" and "title" are required;
    // "dir" reads as `unknown` and "geo" as no numbers when missing or unreadable.
    struct Photo {
        qint64 cid = 0;
        QString file;
        int year = 0;
        int year2 = 0;
        QString title;
        ShotDirection dir = ShotDirection::unknown;
        GeoNumbers geo;

        friend bool operator==(const Photo&, const Photo&) = default;

        static std::optional<Photo> decode(const QJsonValue& value);
        // A JSON array of photo objects; nothing when it is not an array or any element fails.
        static std::optional<QList<Photo>> decodeList(const QJsonValue& value);
    };

    QList<Cluster> clusters;
    QList<Photo> photos;

    // Reads a "result" value; nothing when it is not an object.
    static std::optional<PhotosResponseData> decode(const QJsonValue& value);
};

} // namespace core
