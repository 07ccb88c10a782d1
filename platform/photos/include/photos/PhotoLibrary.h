#pragma once

#include "photos/Album.h"
#include "photos/Asset.h"
#include "photos/Authorization.h"

#include "base/Result.h"

#include <QImage>
#include <QList>
#include <QString>

#include <functional>
#include <future>
#include <memory>

namespace photos {

// The photo library of the desktop: albums are folders under the user's pictures folder.
//
// An album's folder holds its photos as JPEG files named by the library (a fresh UUID each,
// never a text from outside) and an index file ".album.json" with the album's title, creation
// time and the order of its photos, which the library alone keeps. Folder names come from the
// title where it makes a plain file name, and from the library otherwise.
//
// Changes run on a background thread, one at a time across the process, and need authorised
// (or limited) access; their completions run on that thread. Every file is written whole
// (written aside, then renamed into place), so a failed change leaves the album as it was.
// A save cut short (the program killed mid-way) is tidied when the next library over the same
// folder starts: before its first call is served, partial files are removed and photos saved
// but not yet indexed are taken back into the index (at the front, newest first), or removed
// when they are not whole.
class PhotoLibrary {
public:
    // `root` defaults to the user's pictures folder; `authorization` to FolderAuthorization(root).
    explicit PhotoLibrary(QString root = picturesFolder(), std::shared_ptr<Authorization> authorization = nullptr);

    static QString picturesFolder();
    const QString& root() const { return m_root; }

    AuthorizationStatus authorizationStatus() const;
    void requestAuthorization(AccessLevel level, std::function<void(AuthorizationStatus)> handler);

    // Albums whose title equals `title`, oldest first (then by folder name). Albums whose
    // index cannot be read are left out.
    QList<Album> fetchAlbums(const QString& title) const;

    void createAlbum(const QString& title, std::function<void(base::Result<Album>)> completion);

    // Saves `image` as a new JPEG photo with `metadata` in its EXIF data and puts it at the
    // front or the end of the album.
    void addImage(const QImage& image, const AssetMetadata& metadata, const Album& album, AlbumPosition position,
                  std::function<void(base::Result<Asset>)> completion);

    // The album's photos in the album's order, with their metadata read from the files.
    base::Result<QList<Asset>> fetchAssets(const Album& album) const;

private:
    QString m_root;
    std::shared_ptr<Authorization> m_authorization;
    // Ready once the albums have been tidied at start.
    std::shared_future<void> m_recovered;
};

} // namespace photos
