/*
 * Tests that LibraryProcessorService downloads a photo, crops it, stores it with place and date in
 * the "Yestermap" album of a photo library under a temporary directory, and reports download,
 * image and permission failures. Every fixture test goes through makeService, which builds a fixed
 * authorization, a library at the temporary "Pictures" path and the service over that library. The
 * save helper then drives savePhoto, waits for its completion and records whether the completion
 * came synchronously on the calling thread. archivePhotos asks a locally started sample backend
 * for real photos, and albumAssets reads back what reached the album.
 */
#include "SampleBackendProcess.h"
#include "TestSupport.h"

#include "core/LibraryProcessorService.h"

#include "http/Errors.h"

#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QUrlQuery>

#include <gtest/gtest.h>

#include <mutex>
#include <thread>

using namespace core;
using photos::AuthorizationStatus;

namespace {

// Polls for up to 30 seconds until the reply finishes, then returns what was read; a failed or
// unfinished reply yields whatever is buffered, possibly nothing, which callers then see as
// unparsable JSON or image data.
QByteArray get(const QUrl& url)
{
    QNetworkAccessManager manager;
    QNetworkReply* reply = manager.get(QNetworkRequest(url));
    testsupport::waitUntil([&] { return reply->isFinished(); }, std::chrono::seconds(30));
    const QByteArray data = reply->readAll();
    delete reply;
    return data;
}

// The first two photos the sample archive has around Saint Petersburg, with addresses on the
// running backend.
QList<Photo> archivePhotos(const testsupport::SampleBackendProcess& backend)
{
    // The GeoJSON ring is closed, with the first corner repeated last, and the year range 1800 to
    // 2020 is wide so that few photos are filtered out by date.
    const QString params = R"({"z":17,"localWork":true, "geometry":{"type":"Polygon", "coordinates":[[[31.0, 60.2], [29.8, 60.2], [29.8, 59.7], [31.0, 59.7], [31.0, 60.2]]]},"year":1800,"year2":2020})";
    QUrlQuery query;
    query.addQueryItem("method", "photo.getByBounds");
    // The JSON text is percent-encoded before it becomes the value of the "params" query item.
    query.addQueryItem("params", QString::fromUtf8(QUrl::toPercentEncoding(params)));
    QUrl url = backend.url("/api2");
    url.setQuery(query);
    // A missing key anywhere along result.photos gives an empty array, so the function returns an
    // empty list, which the callers' size assertions reject.
    const QJsonArray found = QJsonDocument::fromJson(get(url)).object()["result"].toObject()["photos"].toArray();
    QList<Photo> photos;
    for (const QJsonValue& value : found) {
        const QJsonObject o = value.toObject();
        Photo photo;
        photo.id = o["cid"].toInteger();
        photo.location = {o["geo"].toArray()[0].toDouble(), o["geo"].toArray()[1].toDouble()};
        // The full picture and the thumbnail share the same file name under the prefixes "/_p/a/"
        // and "/_p/h/".
        photo.file = backend.url("/_p/a/" + o["file"].toString());
        photo.thumb = backend.url("/_p/h/" + o["file"].toString());
        photo.title = o["title"].toString();
        photo.yearFrom = o["year"].toInt();
        photo.yearTo = o["year2"].toInt();
        photos.append(photo);
        // Keeps the first two photos in the backend's result order.
        if (photos.size() == 2)
            break;
    }
    return photos;
}

// What one save reported, and on which thread.
struct Outcome {
    // Stays empty until the completion runs, which is how save tells a completion apart from a
    // timeout.
    std::optional<base::Result<void>> result;
    // True only when the completion ran on the calling thread before savePhoto returned.
    bool beforeReturn = false;
};

class LibraryProcessorTest : public ::testing::Test {
protected:
    // Each call replaces the fixture's authorization and library, so albumAssets and the
    // authorization checks always refer to the latest service. `status` is the state before any
    // request and `answer` is what a request returns.
    std::shared_ptr<LibraryProcessorService> makeService(AuthorizationStatus status, AuthorizationStatus answer = AuthorizationStatus::authorized)
    {
        authorization = std::make_shared<photos::FixedAuthorization>(status, answer);
        library = std::make_shared<photos::PhotoLibrary>(dir.filePath("Pictures"), authorization);
        return std::make_shared<LibraryProcessorService>(library);
    }

    base::Result<void> save(LibraryProcessorService& service, const Photo& photo, bool* beforeReturn = nullptr)
    {
        // Held through shared pointers captured by value, so the callback keeps them alive even if
        // it runs after save has returned.
        auto outcome = std::make_shared<Outcome>();
        auto mutex = std::make_shared<std::mutex>();
        bool returned = false;
        const auto caller = std::this_thread::get_id();
        // A completion made synchronously inside savePhoto still sees `returned` as false and the
        // same thread id, which marks it as answered before return.
        service.savePhoto(photo, [=, &returned](base::Result<void> result) {
            std::lock_guard lock(*mutex);
            outcome->beforeReturn = !returned && std::this_thread::get_id() == caller;
            outcome->result = result;
        });
        {
            // Set under the lock once savePhoto is back, so any later completion records
            // beforeReturn as false.
            std::lock_guard lock(*mutex);
            returned = true;
        }
        // EXPECT rather than ASSERT, so a timeout still reaches the failure result built below.
        EXPECT_TRUE(testsupport::waitUntil(
            [&] {
                std::lock_guard lock(*mutex);
                return outcome->result.has_value();
            },
            std::chrono::seconds(30)));
        std::lock_guard lock(*mutex);
        if (beforeReturn)
            *beforeReturn = outcome->beforeReturn;
        // Without a completion, the result is an error in domain "test" with code -1, so a
        // caller's has_value check fails.
        return outcome->result.value_or(base::failure(base::Error("test", -1, "no completion")));
    }

    QList<photos::Asset> albumAssets() const
    {
        // Returns nothing unless exactly one album named "Yestermap" exists; a failed asset fetch
        // also gives an empty list.
        const auto albums = library->fetchAlbums("Yestermap");
        if (albums.size() != 1)
            return {};
        return library->fetchAssets(albums.first()).value_or(QList<photos::Asset>());
    }

    QTemporaryDir dir;
    std::shared_ptr<photos::FixedAuthorization> authorization;
    std::shared_ptr<photos::PhotoLibrary> library;
};

TEST(LibraryProcessorDates, StartOfTheMiddleYear)
{
    struct Case {
        int from;
        int to;
        std::optional<int> year;
    };
    // creationDate takes January 1st of from + (to - from) / 2 with C++ truncation: 1900–1905
    // gives 1902, 1900–1901 gives 1900, and the reversed 1905–1900 gives 1905 + (-2) = 1903. The
    // cases 0–0 and -20 to -10 expect no date.
    const Case cases[] = {{1900, 1905, 1902}, {1900, 1901, 1900}, {1905, 1900, 1903}, {1950, 1950, 1950}, {0, 0, std::nullopt}, {-20, -10, std::nullopt}};
    for (const Case& c : cases) {
        SCOPED_TRACE(QString("%1-%2").arg(c.from).arg(c.to).toStdString());
        const auto date = LibraryProcessorService::creationDate(c.from, c.to);
        ASSERT_EQ(date.has_value(), c.year.has_value());
        if (date) {
            EXPECT_EQ(*date, QDateTime(QDate(*c.year, 1, 1), QTime(0, 0)));
        }
    }
}

TEST_F(LibraryProcessorTest, SavedPhotosLandInTheAlbumCroppedWithPlaceAndDateNewestFirst)
{
    testsupport::SampleBackendProcess backend({"--photos", "3000"});
    ASSERT_TRUE(backend.isRunning()) << backend.errorString().toStdString();
    const QList<Photo> photos = archivePhotos(backend);
    ASSERT_EQ(photos.size(), 2);
    auto service = makeService(AuthorizationStatus::authorized);

    ASSERT_TRUE(save(*service, photos[0]).has_value());
    auto assets = albumAssets();
    ASSERT_EQ(assets.size(), 1);

    // The top 95 % of the 1024 x 768 original: 729.6 rows rounded outward.
    const QImage original = QImage::fromData(get(photos[0].file));
    const QImage saved(assets[0].filePath);
    ASSERT_EQ(original.size(), QSize(1024, 768));
    ASSERT_EQ(saved.size(), QSize(1024, 730));
    // All three rows lie inside the 730 saved rows. An average per-channel difference under 12
    // allows small pixel changes but rejects a shifted or rescaled picture.
    for (int y : {5, 400, 725}) {
        SCOPED_TRACE(y);
        double difference = 0;
        for (int x = 0; x < 1024; ++x) {
            const QColor a = original.pixelColor(x, y);
            const QColor b = saved.pixelColor(x, y);
            difference += std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
        }
        EXPECT_LT(difference / 1024 / 3, 12.0) << "the saved picture is not the top of the original";
    }

    ASSERT_TRUE(assets[0].metadata.location.has_value());
    EXPECT_NEAR(assets[0].metadata.location->latitude, photos[0].location.latitude, 1e-6);
    EXPECT_NEAR(assets[0].metadata.location->longitude, photos[0].location.longitude, 1e-6);
    // This is the same middle-year formula as in the creationDate cases.
    const int middle = photos[0].yearFrom + (photos[0].yearTo - photos[0].yearFrom) / 2;
    ASSERT_TRUE(assets[0].metadata.creationDate.has_value());
    EXPECT_EQ(*assets[0].metadata.creationDate, QDateTime(QDate(middle, 1, 1), QTime(0, 0)));

    // A second save goes to the album's front.
    ASSERT_TRUE(save(*service, photos[1]).has_value());
    const auto second = albumAssets();
    ASSERT_EQ(second.size(), 2);
    // The earlier asset moved to index 1, so the newly saved photo sits at index 0.
    EXPECT_EQ(second[1].identifier, assets[0].identifier);
    EXPECT_NEAR(second[0].metadata.location->latitude, photos[1].location.latitude, 1e-6);
}

TEST_F(LibraryProcessorTest, DownloadFailuresAreReported)
{
    testsupport::SampleBackendProcess backend({"--photos", "10"});
    ASSERT_TRUE(backend.isRunning()) << backend.errorString().toStdString();
    auto service = makeService(AuthorizationStatus::authorized);

    Photo errorPage;
    // The backend answers this path with a page that is not an image, which must yield
    // invalidImage rather than a network error.
    errorPage.file = backend.url("/_p/a/x/broken.html");
    auto invalid = save(*service, errorPage);
    ASSERT_FALSE(invalid.has_value());
    EXPECT_EQ(invalid.error(), LibraryProcessorService::Errors::make(LibraryProcessorService::Errors::invalidImage));

    // Listening and then closing gives a local port that was free a moment ago, so a connection to
    // it is most likely refused.
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    const quint16 port = closed.serverPort();
    closed.close();
    Photo unreachable;
    unreachable.file = QUrl(QString("http://127.0.0.1:%1/_p/a/x/y.jpg").arg(port));
    auto failed = save(*service, unreachable);
    ASSERT_FALSE(failed.has_value());
    EXPECT_EQ(failed.error().domain(), http::kErrorDomain);

    // Neither failure may create the album.
    EXPECT_TRUE(library->fetchAlbums("Yestermap").isEmpty());  // nothing was saved
}

TEST_F(LibraryProcessorTest, WithoutAccessNothingIsSaved)
{
    struct Case {
        const char* name;
        AuthorizationStatus status;
        AuthorizationStatus answer;
        int expectedRequests;
        bool answeredBeforeReturn;
    };
    // Only the already-denied case answers synchronously and makes no request. The others ask once
    // for read-write access and answer later; a limited grant still counts as refused.
    const Case cases[] = {
        {"denied beforehand", AuthorizationStatus::denied, AuthorizationStatus::denied, 0, true},
        {"not asked, then refused", AuthorizationStatus::notDetermined, AuthorizationStatus::denied, 1, false},
        {"not asked, then limited", AuthorizationStatus::notDetermined, AuthorizationStatus::limited, 1, false},
        {"restricted", AuthorizationStatus::restricted, AuthorizationStatus::restricted, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto service = makeService(c.status, c.answer);
        Photo photo;
        // If the download were attempted, it would fail with an http error rather than the
        // permission error expected below.
        photo.file = QUrl("http://127.0.0.1:1/never.jpg");
        bool beforeReturn = false;
        auto result = save(*service, photo, &beforeReturn);
        ASSERT_FALSE(result.has_value());
        EXPECT_EQ(result.error(), LibraryProcessorService::Errors::make(LibraryProcessorService::Errors::permissionDenided));
        EXPECT_EQ(beforeReturn, c.answeredBeforeReturn);
        EXPECT_EQ(authorization->requestCount(), c.expectedRequests);
        if (c.expectedRequests) {
            EXPECT_EQ(authorization->lastRequestedLevel(), photos::AccessLevel::readWrite);
        }
        // A refused save must not even create the library's "Pictures" directory.
        EXPECT_FALSE(QFileInfo::exists(dir.filePath("Pictures")));
    }
}

TEST_F(LibraryProcessorTest, AccessGrantedWhenAskedGoesOnToSave)
{
    testsupport::SampleBackendProcess backend({"--photos", "3000"});
    ASSERT_TRUE(backend.isRunning()) << backend.errorString().toStdString();
    const QList<Photo> photos = archivePhotos(backend);
    ASSERT_FALSE(photos.isEmpty());
    // Starts undetermined; the request grants full access, so the save continues to the album.
    auto service = makeService(AuthorizationStatus::notDetermined, AuthorizationStatus::authorized);
    ASSERT_TRUE(save(*service, photos[0]).has_value());
    EXPECT_EQ(albumAssets().size(), 1);
}

} // namespace
