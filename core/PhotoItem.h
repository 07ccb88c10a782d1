#pragma once

#include "core/Coordinate2D.h"
#include "core/ImageAddress.h"
#include "core/ShotDirection.h"

#include <QHashFunctions>
#include <QList>
#include <QString>
#include <QUrl>

#include <functional>

namespace core {

// A photo as the screens and services use it. Two photos with the same archive id are the
// same photo, whatever their other fields: equality and hash look at `id` alone.
struct PhotoItem {
    qint64 id = 0;
    Coordinate2D location;
    ShotDirection direction = ShotDirection::unknown;
    ImageAddress file;   // full image
    ImageAddress thumb;  // preview image
    QString title;
    int yearFrom = 0;
    int yearTo = 0;

    friend bool operator==(const PhotoItem& a, const PhotoItem& b) { return a.id == b.id; }
};

// The one kind of photo there is; lists of photos travel as QList<Photo>.
using Photo = PhotoItem;

inline size_t qHash(const PhotoItem& photo, size_t seed = 0) noexcept { return ::qHash(photo.id, seed); }

} // namespace core

template <>
struct std::hash<core::PhotoItem> {
    size_t operator()(const core::PhotoItem& photo) const noexcept { return std::hash<qint64>{}(photo.id); }
};
