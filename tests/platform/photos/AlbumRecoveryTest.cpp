/*
 * Checks that a PhotoLibrary opened over an album folder tidies what interrupted saves leave
 * there. The helpers read the folder's .album.json index and sort the folder's files into partial
 * files and UUID-named photos that the index does not list. The first test has one library save
 * two photos, then plants leftovers by hand. The second test kills a helper saver process again
 * and again. In both tests a fresh PhotoLibrary is built only after the leftovers exist, and its
 * fetchAssets result is then checked against the index and the folder listing.
 */
#include "PhotoTestSupport.h"

#include "photos/PhotoLibrary.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QUuid>

#include <gtest/gtest.h>

#include <chrono>

using namespace photos;
using namespace std::chrono_literals;

namespace {

QStringList indexOf(const QString& folder)
{
    // A missing or unreadable index yields an empty list, so every UUID-named photo then counts as
    // outside the index.
    QFile file(QDir(folder).filePath(QStringLiteral(".album.json")));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList assets;
    // Nothing checks for parse errors: malformed JSON gives an empty object, so a damaged index
    // also reads as an empty asset list.
    for (const QJsonValue& asset : QJsonDocument::fromJson(file.readAll()).object().value(QLatin1String("assets")).toArray())
        assets.append(asset.toString());
    return assets;
}

// What an interrupted save leaves in an album's folder: hidden partial files, and photos of the
// library's naming that its index does not list.
struct Leftovers {
    // Names ending in ".part", hidden or not, so a user's own "notes.part" counts too.
    QStringList partial;
    // ".jpg" files whose stem parses as a UUID and is not in the index.
    QStringList orphans;
};

Leftovers leftoversIn(const QString& folder)
{
    Leftovers found;
    const QStringList indexed = indexOf(folder);
    // Hidden files must be listed because the library's partial files begin with a dot. Sorting by
    // name keeps the lists in a fixed order.
    for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name)) {
        // chopped(4) strips ".jpg". QUuid::fromString("holiday") is null, so a photo with a name
        // the library would not give is never an orphan.
        if (name.endsWith(QLatin1String(".part")))
            found.partial.append(name);
        else if (name.endsWith(QLatin1String(".jpg")) && !QUuid::fromString(name.chopped(4)).isNull()
                 && !indexed.contains(name.chopped(4)))
            found.orphans.append(name);
    }
    return found;
}

QByteArray jpeg(QColor colour)
{
    // A single-colour image, encoded to JPEG in memory so the tests can cut its bytes before
    // writing them to disk.
    const QImage image = phototest::testImage(colour, QSize(320, 240));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG", 92);
    return bytes;
}

void write(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    // ASSERT_TRUE in a void helper returns only from this helper, but the failure is still
    // recorded against the running test.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

} // namespace

// The files an interrupted save can leave, made by hand: the next library over the folder
// removes the partial ones, takes whole photos back at the front (newest first) and removes
// broken ones; files it did not name are not its to touch.
TEST(AlbumRecovery, LeftoversOfInterruptedSavesAreTidiedWhenTheLibraryStarts)
{
    QTemporaryDir dir;
    const QString root = dir.filePath(QStringLiteral("Pictures"));
    Album album;
    QStringList saved;
    {
        PhotoLibrary library(root);
        const auto created = phototest::await<Album>([&](auto done) { library.createAlbum(QStringLiteral("Saves"), done); });
        ASSERT_TRUE(created.has_value());
        album = *created;
        // Both photos go to the end, so saved[0] comes before saved[1] in the index.
        for (int i = 0; i < 2; ++i) {
            const auto added = phototest::await<Asset>(
                [&](auto done) { library.addImage(phototest::testImage(), {}, album, AlbumPosition::end, done); });
            ASSERT_TRUE(added.has_value());
            saved.append(added->identifier);
        }
    }
    const QString folder = QDir(root).filePath(album.identifier);
    const auto id = [] { return QUuid::createUuid().toString(QUuid::WithoutBraces); };
    // Five fresh UUIDs, named the way the library names its own files, so the leftovers look like
    // its work.
    const QString partial = id(), older = id(), newer = id(), broken = id(), headless = id();
    // A hidden ".<uuid>.part" holding only the first 1000 bytes of a JPEG, as a partial write
    // leaves it; it should be deleted.
    write(QDir(folder).filePath(QStringLiteral(".%1.part").arg(partial)), jpeg(Qt::red).left(1000));
    // A whole photo that is not in the index; it should be taken back.
    write(QDir(folder).filePath(older + QStringLiteral(".jpg")), jpeg(Qt::green));
    write(QDir(folder).filePath(newer + QStringLiteral(".jpg")), jpeg(Qt::yellow));
    {
        // Append mode gives a writable handle without truncating the photo. setFileTime needs that
        // handle.
        QFile file(QDir(folder).filePath(older + QStringLiteral(".jpg")));
        ASSERT_TRUE(file.open(QIODevice::Append));
        // Setting "older" 60 s in the past makes its modification time strictly earlier than
        // "newer", so the expected newest-first order does not rest on write timing.
        ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTimeUtc().addSecs(-60), QFileDevice::FileModificationTime));
    }
    // Dropping the last 100 bytes leaves a broken JPEG under a UUID name; it should be removed.
    write(QDir(folder).filePath(broken + QStringLiteral(".jpg")), jpeg(Qt::red).chopped(100));
    // A UUID-named file with no image data at all; it should also be removed.
    write(QDir(folder).filePath(headless + QStringLiteral(".jpg")), "not a photo at all");
    // Neither "holiday.jpg" (not a UUID) nor "notes.part" (not hidden) follows the library's
    // naming, so both must survive.
    write(QDir(folder).filePath(QStringLiteral("holiday.jpg")), jpeg(Qt::white));
    write(QDir(folder).filePath(QStringLiteral("notes.part")), "the user's own");
    // Two partial files: the planted hidden one and notes.part. Four orphans: older, newer, broken
    // and headless. The saved photos are indexed, and holiday is not a UUID.
    ASSERT_EQ(leftoversIn(folder).partial.size(), 2);
    ASSERT_EQ(leftoversIn(folder).orphans.size(), 4);

    PhotoLibrary library(root);
    const auto assets = library.fetchAssets(album);
    ASSERT_TRUE(assets.has_value()) << assets.error().localizedDescription().toStdString();
    QStringList identifiers;
    for (const Asset& asset : *assets)
        identifiers.append(asset.identifier);
    // The recovered photos come first, newest first (newer, then older), followed by the two
    // earlier saves in their original order. broken and headless are not taken back.
    EXPECT_EQ(identifiers.join(u' ').toStdString(), (QStringList{newer, older, saved[0], saved[1]}).join(u' ').toStdString());
    // The index on disk matches the fetched order, so recovery wrote its result back.
    EXPECT_EQ(indexOf(folder), identifiers);
    const QStringList left = QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    QStringList expected{QStringLiteral(".album.json"), newer + ".jpg", older + ".jpg", saved[0] + ".jpg", saved[1] + ".jpg",
                         QStringLiteral("holiday.jpg"), QStringLiteral("notes.part")};
    // Sorted so it can be compared with the name-sorted listing. The hidden part file, broken and
    // headless must be absent.
    expected.sort();
    EXPECT_EQ(left.join(u' ').toStdString(), expected.join(u' ').toStdString());
}

// A helper program saves photos one after another and is killed with SIGKILL at random moments,
// forty times; each new run starts by tidying what the last one left. In the end no partial file
// and no photo outside the index is left, and every save the helper reported is in the index.
TEST(AlbumRecovery, KilledWhileSavingLeavesNothingBehindAndLosesNoReportedSave)
{
    QTemporaryDir dir;
    const QString root = dir.filePath(QStringLiteral("Pictures"));
    // A fixed seed makes the sequence of kill delays repeat from run to run.
    QRandomGenerator random(18);
    QStringList reported;
    int kills = 0;
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    // Stops after 40 kills or 60 s, whichever comes first. kills counts the finished rounds.
    for (; kills < 40 && std::chrono::steady_clock::now() < deadline; ++kills) {
        QProcess saver;
        // The macro holds the helper program's path. The library root is its only argument.
        saver.start(QStringLiteral(YM_ALBUM_SAVER_PATH), {root});
        ASSERT_TRUE(saver.waitForStarted(10000));
        // Waits until a first output line is ready or the helper has stopped. stderr is printed if
        // neither happens within 30 s.
        ASSERT_TRUE(testsupport::waitUntil([&] { return saver.canReadLine() || saver.state() != QProcess::Running; }, 30s))
            << saver.readAllStandardError().toStdString();
        // bounded(60) gives 0–59 ms, so the kill lands at varying points of a save.
        testsupport::spin(std::chrono::milliseconds(random.bounded(60)));
        // On Unix QProcess::kill sends SIGKILL, so the helper cannot finish a write in progress.
        saver.kill();
        saver.waitForFinished(10000);
        for (const QByteArray& line : saver.readAllStandardOutput().split('\n')) {
            // Only lines starting "saved " count as completed saves. mid(6) drops that prefix,
            // leaving the identifier.
            if (line.startsWith("saved "))
                reported.append(QString::fromLatin1(line.mid(6)));
        }
    }
    const QStringList folders = QDir(root).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    // Every run must reuse the same "Saves" album folder, so a second folder fails the test.
    ASSERT_EQ(folders.size(), 1);
    const Leftovers lastKill = leftoversIn(QDir(root).filePath(folders.first()));
    // Informational only: the leftovers found before any recovery are printed, and nothing asserts
    // on them.
    std::printf("%d kills, %lld saves reported; left by the last run: %lld partial files, %lld photos outside the index\n", kills,
                qlonglong(reported.size()), qlonglong(lastKill.partial.size()), qlonglong(lastKill.orphans.size()));

    // This is the first library opened in this process, so its tidy-up runs over whatever the last
    // kill left.
    PhotoLibrary library(root);
    const QList<Album> albums = library.fetchAlbums(QStringLiteral("Saves"));
    ASSERT_EQ(albums.size(), 1);
    const QString folder = QDir(root).filePath(albums.first().identifier);
    const auto assets = library.fetchAssets(albums.first());
    ASSERT_TRUE(assets.has_value());
    // Checked after fetchAssets, so by now no partial file or unindexed photo may remain.
    const Leftovers left = leftoversIn(folder);
    EXPECT_TRUE(left.partial.isEmpty()) << left.partial.join(u' ').toStdString();
    EXPECT_TRUE(left.orphans.isEmpty()) << left.orphans.join(u' ').toStdString();
    const QStringList indexed = indexOf(folder);
    // No save the helper reported may be lost.
    for (const QString& identifier : reported)
        EXPECT_TRUE(indexed.contains(identifier)) << identifier.toStdString();
    // Every index entry must have its photo on disk.
    for (const QString& identifier : indexed)
        EXPECT_TRUE(QFile::exists(QDir(folder).filePath(identifier + QStringLiteral(".jpg")))) << identifier.toStdString();
    EXPECT_EQ(assets->size(), indexed.size());
    // Guards against a vacuous pass in which no run ever reported a save.
    EXPECT_FALSE(reported.isEmpty());
}
