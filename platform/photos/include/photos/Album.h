#pragma once

#include <QDateTime>
#include <QString>

namespace photos {

// An album: a folder under the library's root with an index that keeps its title, its
// creation time and the order of its photos.
struct Album {
    QString identifier;  // the folder's name under the library's root
    QString title;
    QDateTime creationDate;
    qsizetype estimatedAssetCount = 0;
};

} // namespace photos
