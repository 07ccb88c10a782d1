#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

namespace photos::detail {

// The file in an album's folder that holds the album's title, creation time and the order
// of its photos (their identifiers, front first).
inline constexpr auto indexFileName = ".album.json";

struct AlbumIndex {
    QString title;
    QDateTime creationDate;
    QList<QString> assets;

    // Nothing when the folder has no index, or one that cannot be read; identifiers that are
    // not the library's own are dropped.
    static std::optional<AlbumIndex> read(const QString& folder);
    // Writes the whole index aside and renames it into place.
    bool write(const QString& folder) const;
};

// Whether `identifier` is one the library makes for a photo (a UUID text).
bool isAssetIdentifier(const QString& identifier);

} // namespace photos::detail
