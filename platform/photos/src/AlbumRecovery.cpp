/*
 * Repairs albums after an interrupted save, which writes a hidden .part file, renames it to
 * <uuid>.jpg and only then rewrites the index. recoverAlbums visits each folder below the root and
 * hands it to recoverAlbum. recoverAlbum removes leftover partial files and unindexed photos that
 * are not whole, and prepends the whole ones to the index.
 */
#include "AlbumRecovery.h"

#include "AlbumIndex.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>

#include <algorithm>

namespace photos::detail {

namespace {

// ".<identifier>.part": a photo being written, before it is renamed into place.
bool isPartialFile(const QString& name)
{
    // The middle is the name without its leading dot and the five-character ".part" suffix:
    // ".x.part" (size 7) gives mid(1, 1), which is "x".
    return name.startsWith(QLatin1Char('.')) && name.endsWith(QLatin1String(".part"))
        && isAssetIdentifier(name.mid(1, name.size() - 6));
}

// A JPEG file from its start-of-image marker to its end-of-image marker, with a header that
// tells its size.
bool isWholeJpeg(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() < 4)
        return false;
    const QByteArray start = file.read(3);
    if (!file.seek(file.size() - 2))
        return false;
    const QByteArray end = file.read(2);
    file.close();
    if (start != QByteArray("\xFF\xD8\xFF", 3) || end != QByteArray("\xFF\xD9", 2))
        return false;
    // Beyond the markers, the JPEG header must parse to a valid image size.
    QImageReader reader(path, "jpeg");
    return reader.canRead() && reader.size().isValid();
}

} // namespace

void recoverAlbum(const QString& folder)
{
    auto index = AlbumIndex::read(folder);
    // A folder without a readable index is not treated as an album, so none of its files are
    // touched.
    if (!index)
        return;
    const QDir dir(folder);
    QList<QFileInfo> orphans;
    for (const QFileInfo& file : dir.entryInfoList(QDir::Files | QDir::Hidden, QDir::Name)) {
        const QString name = file.fileName();
        if (isPartialFile(name)) {
            QFile::remove(file.filePath());
            continue;
        }
        const QString identifier = file.completeBaseName();
        // Files the library did not name as <uuid>.jpg, and photos the index already lists, are
        // left alone.
        if (file.suffix() != QLatin1String("jpg") || !isAssetIdentifier(identifier) || index->assets.contains(identifier))
            continue;
        if (isWholeJpeg(file.filePath()))
            orphans.append(file);
        else
            QFile::remove(file.filePath());
    }
    if (orphans.isEmpty())
        return;
    // Sorted newest modification time first; the stable sort keeps name order among equal times.
    std::stable_sort(orphans.begin(), orphans.end(),
                     [](const QFileInfo& a, const QFileInfo& b) { return a.lastModified() > b.lastModified(); });
    QList<QString> taken;
    for (const QFileInfo& orphan : std::as_const(orphans))
        taken.append(orphan.completeBaseName());
    // Recovered photos go ahead of the existing order. If this write fails, the files stay
    // unlisted and are found again by the next recovery.
    index->assets = taken + index->assets;
    index->write(folder);
}

void recoverAlbums(const QString& root)
{
    const QDir dir(root);
    for (const QString& name : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name))
        recoverAlbum(dir.filePath(name));
}

} // namespace photos::detail
