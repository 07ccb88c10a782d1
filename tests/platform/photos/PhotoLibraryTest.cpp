/*
 * Tests PhotoLibrary against a temporary Pictures folder. Albums are folders looked up by exact
 * title, and photos are UUID-named JPEGs kept in order by each folder's index. Place and date are
 * written into EXIF tags that Exiv2 reads back. Failed changes leave the files untouched, and
 * changes need access. The fixture builds a fresh library per test and wraps the asynchronous
 * calls with await, so each helper returns its Result directly.
 */
#include "PhotoTestSupport.h"

#include "photos/PhotoLibrary.h"
#include "photos/PhotosError.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTimeZone>
#include <QUuid>

#include <exiv2/exiv2.hpp>
#include <gtest/gtest.h>

#include <mutex>
#include <optional>

using namespace photos;

namespace {

using phototest::await;
using phototest::testImage;

class PhotoLibraryTest : public ::testing::Test {
protected:
    base::Result<Album> createAlbum(PhotoLibrary& library, const QString& title)
    {
        return await<Album>([&](auto done) { library.createAlbum(title, done); });
    }
    base::Result<Asset> addImage(PhotoLibrary& library, const Album& album, AlbumPosition position, AssetMetadata metadata = {},
                                 QImage image = testImage())
    {
        // The lambda captures image and metadata by reference. That holds because await blocks
        // until the callback has run.
        return await<Asset>([&](auto done) { library.addImage(image, metadata, album, position, done); });
    }
    QStringList filesIn(const QString& folder) const
    {
        return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }

    // Declared before library so the folder exists first. Members are destroyed in reverse order,
    // so the library goes before the folder is removed.
    QTemporaryDir dir;
    PhotoLibrary library{dir.filePath("Pictures")};
};

TEST_F(PhotoLibraryTest, AlbumsAreFoldersFoundByTitleOldestFirst)
{
    // The library makes no folder when built, and fetching from a missing folder gives an empty
    // list.
    EXPECT_TRUE(library.fetchAlbums("Yestermap").isEmpty());  // no pictures folder yet
    auto first = createAlbum(library, "Yestermap");
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(first->identifier, "Yestermap");
    EXPECT_EQ(first->estimatedAssetCount, 0);
    ASSERT_TRUE(createAlbum(library, "Holidays").has_value());
    auto second = createAlbum(library, "Yestermap");
    ASSERT_TRUE(second.has_value());
    // The identifier is the folder name. A second album with a taken title gets a " 2" suffix.
    EXPECT_EQ(second->identifier, "Yestermap 2");

    // Oldest first: "Yestermap", then "Yestermap 2". "Holidays" is left out because titles must
    // match.
    const QList<Album> found = library.fetchAlbums("Yestermap");
    ASSERT_EQ(found.size(), 2);
    EXPECT_EQ(found[0].identifier, "Yestermap");
    EXPECT_EQ(found[1].identifier, "Yestermap 2");
    EXPECT_TRUE(library.fetchAlbums("yestermap").isEmpty());  // titles match exactly
}

TEST_F(PhotoLibraryTest, TitlesThatAreNotPlainFolderNamesStayInsideTheLibrary)
{
    // Each title is unusable as a folder name: a traversal, a separator, a hidden name, an empty
    // name, a drive-like backslash, or 300 characters. The album still keeps its title and is
    // found by it.
    for (const QString& title : QStringList{"../../escape", "a/b", ".hidden", "", "C:\\x", QString(300, QChar('x'))}) {
        SCOPED_TRACE(title.toStdString());
        auto album = createAlbum(library, title);
        ASSERT_TRUE(album.has_value());
        EXPECT_TRUE(album->identifier.startsWith("Album")) << album->identifier.toStdString();
        EXPECT_EQ(album->title, title);
        EXPECT_EQ(library.fetchAlbums(title).size(), 1);
    }
    // Nothing was created outside Pictures.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList({"Pictures"}));
}

TEST_F(PhotoLibraryTest, PhotosGoToTheFrontOrTheEndUnderNamesOfTheLibrary)
{
    auto album = createAlbum(library, "Yestermap");
    ASSERT_TRUE(album.has_value());
    // a goes to the end, b to the front and c to the end, so the order must read b, a, c.
    auto a = addImage(library, *album, AlbumPosition::end);
    auto b = addImage(library, *album, AlbumPosition::front);
    auto c = addImage(library, *album, AlbumPosition::end);
    ASSERT_TRUE(a && b && c);

    auto assets = library.fetchAssets(*album);
    ASSERT_TRUE(assets.has_value());
    QStringList order;
    for (const Asset& asset : *assets) {
        order.append(asset.identifier);
        EXPECT_FALSE(QUuid::fromString(asset.identifier).isNull());
        EXPECT_EQ(QFileInfo(asset.filePath).fileName(), asset.identifier + ".jpg");
        EXPECT_FALSE(QImage(asset.filePath).isNull());
    }
    EXPECT_EQ(order, QStringList({b->identifier, a->identifier, c->identifier}));
    EXPECT_EQ(library.fetchAlbums("Yestermap").first().estimatedAssetCount, 3);
    // Four files: three photos plus .album.json, with no partial files left.
    EXPECT_EQ(filesIn(dir.filePath("Pictures/Yestermap")).size(), 4);  // three photos and the index, nothing left aside
}

TEST_F(PhotoLibraryTest, PlaceAndDateAreWrittenIntoTheExifData)
{
    auto album = createAlbum(library, "Yestermap");
    struct Case {
        const char* name;
        GeoLocation location;
        QDateTime date;
        const char* latitudeRef;
        const char* longitudeRef;
    };
    // The cases cover both hemispheres and zero, which counts as N/E. The offsets are +3 h, −9:30
    // and 0, and two dates fall before 1970.
    const Case cases[] = {
        {"north-east", {59.93863, 30.31413}, QDateTime(QDate(1902, 1, 1), QTime(0, 0), QTimeZone(3 * 3600)), "N", "E"},
        {"south-west", {-33.8688, -151.2093}, QDateTime(QDate(1826, 6, 30), QTime(12, 5, 9), QTimeZone(-(9 * 3600 + 30 * 60))), "S", "W"},
        {"zero", {0, 0}, QDateTime(QDate(2000, 12, 31), QTime(23, 59, 59), QTimeZone(0)), "N", "E"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto asset = addImage(library, *album, AlbumPosition::front, AssetMetadata{c.location, c.date});
        ASSERT_TRUE(asset.has_value());
        ASSERT_TRUE(asset->metadata.location.has_value());
        // The 1e-7 degree tolerance allows for rounding in the stored form.
        EXPECT_NEAR(asset->metadata.location->latitude, c.location.latitude, 1e-7);
        EXPECT_NEAR(asset->metadata.location->longitude, c.location.longitude, 1e-7);
        ASSERT_TRUE(asset->metadata.creationDate.has_value());
        EXPECT_EQ(*asset->metadata.creationDate, c.date);
        // QDateTime equality compares instants only, so the offset is checked separately.
        EXPECT_EQ(asset->metadata.creationDate->offsetFromUtc(), c.date.offsetFromUtc());

        // The standard tags, as any EXIF reader sees them.
        auto image = Exiv2::ImageFactory::open(QFile::encodeName(asset->filePath).toStdString());
        image->readMetadata();
        Exiv2::ExifData& exif = image->exifData();
        EXPECT_EQ(exif["Exif.GPSInfo.GPSLatitudeRef"].toString(), c.latitudeRef);
        EXPECT_EQ(exif["Exif.GPSInfo.GPSLongitudeRef"].toString(), c.longitudeRef);
        // DateTimeOriginal holds local wall time without an offset. c.date.toString formats in the
        // date's own zone.
        EXPECT_EQ(exif["Exif.Photo.DateTimeOriginal"].toString(), c.date.toString("yyyy:MM:dd HH:mm:ss").toStdString());
    }
}

TEST_F(PhotoLibraryTest, FailedChangesLeaveTheLibraryAsItWas)
{
    auto album = createAlbum(library, "Yestermap");
    ASSERT_TRUE(addImage(library, *album, AlbumPosition::end).has_value());
    const QString folder = dir.filePath("Pictures/Yestermap");
    const QStringList filesBefore = filesIn(folder);

    // "../.." checks that an identifier cannot reach outside the library. "Nowhere" names a folder
    // that does not exist.
    Album outside = *album;
    outside.identifier = "../..";
    Album gone = *album;
    gone.identifier = "Nowhere";
    struct Case {
        const char* name;
        Album album;
        QImage image;
        ErrorCode expected;
    };
    const Case cases[] = {
        {"no pixels", *album, QImage(), ErrorCode::invalidImage},
        {"album outside the library", outside, testImage(), ErrorCode::albumNotFound},
        {"album that is gone", gone, testImage(), ErrorCode::albumNotFound},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto result = addImage(library, c.album, AlbumPosition::front, {}, c.image);
        ASSERT_FALSE(result.has_value());
        EXPECT_EQ(result.error().domain(), errorDomain());
        EXPECT_EQ(result.error().code(), int(c.expected));
    }
    // None of the failures above changed any file.
    EXPECT_EQ(filesIn(folder), filesBefore);
    EXPECT_EQ(library.fetchAssets(*album)->size(), 1);

    // A damaged index is reported, never rewritten.
    QFile index(folder + "/.album.json");
    // Truncate replaces the index with invalid JSON.
    ASSERT_TRUE(index.open(QIODevice::WriteOnly | QIODevice::Truncate));
    index.write("{ not json");
    index.close();
    auto damaged = addImage(library, *album, AlbumPosition::front);
    ASSERT_FALSE(damaged.has_value());
    EXPECT_EQ(damaged.error().code(), int(ErrorCode::damagedAlbum));
    ASSERT_TRUE(index.open(QIODevice::ReadOnly));
    // The bad index is reported as damagedAlbum and left byte for byte as it was.
    EXPECT_EQ(index.readAll(), "{ not json");
    EXPECT_EQ(filesIn(folder), filesBefore);
}

TEST_F(PhotoLibraryTest, ChangesNeedAccess)
{
    // FixedAuthorization(status, status) answers a request with the same status, so no request can
    // unlock the library.
    for (AuthorizationStatus status : {AuthorizationStatus::denied, AuthorizationStatus::restricted, AuthorizationStatus::notDetermined}) {
        SCOPED_TRACE(int(status));
        PhotoLibrary locked(dir.filePath("Locked"), std::make_shared<FixedAuthorization>(status, status));
        EXPECT_EQ(locked.authorizationStatus(), status);
        auto album = createAlbum(locked, "Yestermap");
        ASSERT_FALSE(album.has_value());
        EXPECT_EQ(album.error().code(), int(ErrorCode::accessDenied));
        // A refused change makes nothing on disk, not even the library root.
        EXPECT_FALSE(QFileInfo::exists(dir.filePath("Locked")));
    }
    PhotoLibrary limited(dir.filePath("Limited"), std::make_shared<FixedAuthorization>(AuthorizationStatus::limited, AuthorizationStatus::limited));
    // Limited access is enough to create an album.
    EXPECT_TRUE(createAlbum(limited, "Yestermap").has_value());
}

} // namespace
