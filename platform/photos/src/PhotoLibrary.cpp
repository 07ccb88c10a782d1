/*
 * Implements the desktop photo library over plain folders. The constructor starts recovery on a
 * background thread. Every album read or change first waits on m_recovered, so none of them sees
 * an album mid-repair. Changes hop to a background thread, check authorisation, then run
 * createAlbumNow or addImageNow under one process-wide mutex, which recovery also takes. Reads
 * take no lock and rely on every file being replaced whole.
 */
#include "photos/PhotoLibrary.h"

#include "AlbumIndex.h"
#include "AlbumRecovery.h"
#include "Exif.h"
#include "photos/PhotosError.h"

#include "dispatch/Background.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QUuid>

#include <mutex>

namespace photos {

using detail::AlbumIndex;

namespace {

// One change at a time in the whole process, so that two saves never interleave on an index.
std::mutex& changeMutex()
{
    static std::mutex mutex;
    return mutex;
}

bool mayChange(AuthorizationStatus status)
{
    // Limited access counts the same as authorised: both allow changes.
    return status == AuthorizationStatus::authorized || status == AuthorizationStatus::limited;
}

// The title as a folder name when it makes a plain one; the library's own name otherwise.
QString folderNameFor(const QString& title)
{
    const QString trimmed = title.trimmed();
    // A plain name is non-empty after trimming, not hidden, at most 200 UTF-8 bytes, and made only
    // of printable characters other than slashes and colons. For example, "  Trip " gives "Trip"
    // and "a/b" gives "Album".
    bool plain = !trimmed.isEmpty() && !trimmed.startsWith(QLatin1Char('.')) && trimmed.toUtf8().size() <= 200;
    for (const QChar c : trimmed)
        plain = plain && c.isPrint() && c != QLatin1Char('/') && c != QLatin1Char('\\') && c != QLatin1Char(':');
    return plain ? trimmed : QStringLiteral("Album");
}

// An album's folder under `root`, when `identifier` names one directly below it.
std::optional<QString> albumFolder(const QString& root, const QString& identifier)
{
    // Anything that is not a single name, such as "a/b", "..", "." or an empty string, gives
    // nothing, so lookups stay directly below the root.
    if (identifier.isEmpty() || identifier != QFileInfo(identifier).fileName() || identifier == QLatin1String("..")
        || identifier == QLatin1String("."))
        return std::nullopt;
    return QDir(root).filePath(identifier);
}

Album makeAlbum(const QString& identifier, const AlbumIndex& index)
{
    // The count is the index's length, which can include photos whose files are gone.
    return Album{identifier, index.title, index.creationDate, index.assets.size()};
}

QString assetPath(const QString& folder, const QString& identifier)
{
    return QDir(folder).filePath(identifier + QStringLiteral(".jpg"));
}

base::Result<Album> createAlbumNow(const QString& root, const QString& title)
{
    if (!QDir().mkpath(root))
        return base::failure(makeError(ErrorCode::cannotWrite));
    const QString base = folderNameFor(title);
    QString name = base;
    // Takes the first free name: "Trip", then "Trip 2", "Trip 3" and so on.
    for (int n = 2; QFileInfo::exists(QDir(root).filePath(name)); ++n)
        name = QStringLiteral("%1 %2").arg(base).arg(n);
    const QString folder = QDir(root).filePath(name);
    AlbumIndex index{title, QDateTime::currentDateTimeUtc(), {}};
    // mkdir fails if the folder appeared after the check, so an existing folder is not reused.
    if (!QDir().mkdir(folder))
        return base::failure(makeError(ErrorCode::cannotWrite));
    if (!index.write(folder)) {
        // A folder without an index would not be an album, so it is removed.
        QDir(folder).removeRecursively();
        return base::failure(makeError(ErrorCode::cannotWrite));
    }
    return makeAlbum(name, index);
}

base::Result<Asset> addImageNow(const QString& root, const QImage& image, const AssetMetadata& metadata, const Album& album,
                                AlbumPosition position)
{
    const auto folder = albumFolder(root, album.identifier);
    if (!folder || !QFileInfo(*folder).isDir())
        return base::failure(makeError(ErrorCode::albumNotFound));
    auto index = AlbumIndex::read(*folder);
    // An index that exists but cannot be read means a damaged album; a missing one means the album
    // is gone.
    if (!index)
        return base::failure(makeError(QFileInfo::exists(QDir(*folder).filePath(QLatin1String(detail::indexFileName)))
                                           ? ErrorCode::damagedAlbum
                                           : ErrorCode::albumNotFound));
    if (image.isNull())
        return base::failure(makeError(ErrorCode::invalidImage));

    const QString identifier = QUuid::createUuid().toString(QUuid::WithoutBraces);
    const QString path = assetPath(*folder, identifier);
    // The hidden partial name is one recovery recognises, so a save cut short at this point is
    // cleaned up at the next start.
    const QString partial = QDir(*folder).filePath(QStringLiteral(".%1.part").arg(identifier));
    if (!image.save(partial, "JPG", 92)) {
        QFile::remove(partial);
        return base::failure(makeError(ErrorCode::cannotWrite));
    }
    // EXIF is written into the partial file before the rename, so a <uuid>.jpg made here already
    // carries its metadata.
    if (!detail::writeMetadata(partial, metadata) || !QFile::rename(partial, path)) {
        QFile::remove(partial);
        return base::failure(makeError(ErrorCode::cannotWrite));
    }
    if (position == AlbumPosition::front)
        index->assets.prepend(identifier);
    else
        index->assets.append(identifier);
    // If the index cannot be written, the photo is removed again and the album stays as it was. If
    // the process dies between the rename and this write, recovery puts the photo back at the
    // front.
    if (!index->write(*folder)) {
        QFile::remove(path);
        return base::failure(makeError(ErrorCode::cannotWrite));
    }
    // Metadata is read back from the file, so the caller sees what was stored, such as the rounded
    // seconds of the position.
    return Asset{identifier, path, detail::readMetadata(path)};
}

} // namespace

PhotoLibrary::PhotoLibrary(QString root, std::shared_ptr<Authorization> authorization)
    : m_root(std::move(root)), m_authorization(std::move(authorization))
{
    if (!m_authorization)
        m_authorization = std::make_shared<FolderAuthorization>(m_root);
    auto recovered = std::make_shared<std::promise<void>>();
    m_recovered = recovered->get_future().share();
    dispatch::background(
        [root = m_root, authorization = m_authorization, recovered] {
            // Recovery changes files, so it runs only with change access and under the change
            // mutex. The promise is fulfilled either way, so waiters are released even when access
            // is denied.
            if (mayChange(authorization->status())) {
                std::lock_guard lock(changeMutex());
                detail::recoverAlbums(root);
            }
            recovered->set_value();
        },
        dispatch::QoS::Utility);
}

QString PhotoLibrary::picturesFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
}

AuthorizationStatus PhotoLibrary::authorizationStatus() const
{
    return m_authorization->status();
}

void PhotoLibrary::requestAuthorization(AccessLevel level, std::function<void(AuthorizationStatus)> handler)
{
    m_authorization->request(level, std::move(handler));
}

QList<Album> PhotoLibrary::fetchAlbums(const QString& title) const
{
    // Blocks until start-up recovery is done.
    m_recovered.wait();
    QList<Album> albums;
    const QStringList names = QDir(m_root).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
    for (const QString& name : names) {
        const auto index = AlbumIndex::read(QDir(m_root).filePath(name));
        if (index && index->title == title)
            albums.append(makeAlbum(name, *index));
    }
    // Stable sort by creation time; albums with equal times stay in folder-name order.
    std::stable_sort(albums.begin(), albums.end(), [](const Album& a, const Album& b) { return a.creationDate < b.creationDate; });
    return albums;
}

void PhotoLibrary::createAlbum(const QString& title, std::function<void(base::Result<Album>)> completion)
{
    dispatch::background(
        [root = m_root, authorization = m_authorization, recovered = m_recovered, title, completion = std::move(completion)] {
            recovered.wait();
            // The status is checked when the task runs, after recovery, not when the call was
            // made.
            if (!mayChange(authorization->status()))
                return completion(base::failure(makeError(ErrorCode::accessDenied)));
            std::lock_guard lock(changeMutex());
            completion(createAlbumNow(root, title));
        },
        dispatch::QoS::UserInitiated);
}

void PhotoLibrary::addImage(const QImage& image, const AssetMetadata& metadata, const Album& album, AlbumPosition position,
                            std::function<void(base::Result<Asset>)> completion)
{
    dispatch::background(
        [root = m_root, authorization = m_authorization, recovered = m_recovered, image, metadata, album, position,
         completion = std::move(completion)] {
            recovered.wait();
            if (!mayChange(authorization->status()))
                return completion(base::failure(makeError(ErrorCode::accessDenied)));
            // The change mutex is released before the completion runs.
            base::Result<Asset> result = [&] {
                std::lock_guard lock(changeMutex());
                return addImageNow(root, image, metadata, album, position);
            }();
            completion(std::move(result));
        },
        dispatch::QoS::UserInitiated);
}

base::Result<QList<Asset>> PhotoLibrary::fetchAssets(const Album& album) const
{
    m_recovered.wait();
    const auto folder = albumFolder(m_root, album.identifier);
    if (!folder || !QFileInfo(*folder).isDir())
        return base::failure(makeError(ErrorCode::albumNotFound));
    const auto index = AlbumIndex::read(*folder);
    // A missing or unreadable index is reported as damagedAlbum here.
    if (!index)
        return base::failure(makeError(ErrorCode::damagedAlbum));
    QList<Asset> assets;
    for (const QString& identifier : index->assets) {
        const QString path = assetPath(*folder, identifier);
        // Listed photos whose file is gone are skipped rather than failing the whole fetch.
        if (QFileInfo::exists(path))
            assets.append(Asset{identifier, path, detail::readMetadata(path)});
    }
    return assets;
}

} // namespace photos
