/*
 * Runs the sample backend as a separate process through SampleBackendProcess and talks to it over
 * HTTP on loopback. The fixture starts one process for the whole suite and checks in each SetUp
 * that it still runs, while the SampleBackendRunTest tests start their own processes with
 * command-line flags. /api2 replies are checked for the archive's envelope: status 200 with a
 * "result" holding "clusters" and "photos", or only a "message". Photos are checked against the
 * requested box and years, and images under /_p/ for JPEG type and pixel size. Comparisons with an
 * in-process Dataset rely on both sides generating the same archive.
 */
#include "HttpFetch.h"
#include "SampleBackendProcess.h"
#include "TestSupport.h"

#include "samplebackend/Clustering.h"
#include "samplebackend/Dataset.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpServer>

#include <csignal>
#include <memory>
#include <thread>

using testsupport::SampleBackendProcess;

namespace {

// The same nine texts that DatasetTest expects.
const QSet<QString> directionTexts{"n", "ne", "e", "es", "s", "sw", "w", "nw", "unknown"};

// Central Saint Petersburg.
constexpr double minLng = 30.2, minLat = 59.88, maxLng = 30.45, maxLat = 59.99;

QJsonObject parseObject(const HttpReply& reply)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(reply.body, &error);
    // EXPECT instead of ASSERT: a bad body records a failure and an empty object comes back, so
    // the caller goes on.
    EXPECT_EQ(error.error, QJsonParseError::NoError) << reply.body.left(300).toStdString();
    EXPECT_TRUE(document.isObject());
    return document.object();
}

// The "result" of an /api2 call, checked for the archive's envelope.
QJsonObject fetchResult(int port, const QString& params)
{
    const HttpReply reply = httpGet(port, archivePath(params));
    EXPECT_TRUE(reply.ok) << reply.error.toStdString();
    EXPECT_EQ(reply.status, 200);
    // rfind at position 0 is a prefix test, so a charset parameter after the type still passes.
    EXPECT_EQ(reply.contentType.rfind("application/json", 0), 0u) << reply.contentType;
    const QJsonObject object = parseObject(reply);
    EXPECT_FALSE(object.contains("message")) << object["message"].toString().toStdString();
    const QJsonObject result = object["result"].toObject();
    EXPECT_TRUE(result["clusters"].isArray());
    EXPECT_TRUE(result["photos"].isArray());
    return result;
}

// Photos carry "geo" as [latitude, longitude], the reverse of the params' [longitude, latitude]
// positions.
void expectArchivePhoto(const QJsonValue& value, double boxMinLng, double boxMinLat, double boxMaxLng, double boxMaxLat,
                        int yearFrom, int yearTo)
{
    const QJsonObject photo = value.toObject();
    SCOPED_TRACE(QJsonDocument(photo).toJson(QJsonDocument::Compact).toStdString());
    // QJsonValue holds every JSON number as a double, so isDouble checks that cid is a number.
    ASSERT_TRUE(photo["cid"].isDouble());
    ASSERT_TRUE(photo["file"].isString());
    ASSERT_TRUE(photo["title"].isString());
    ASSERT_TRUE(photo["year"].isDouble());
    ASSERT_TRUE(photo["year2"].isDouble());
    EXPECT_FALSE(photo["title"].toString().isEmpty());
    // The year spans must overlap the requested range, the same rule the Dataset tests use.
    EXPECT_LE(photo["year"].toInt(), yearTo);
    EXPECT_GE(photo["year2"].toInt(), yearFrom);
    if (photo.contains("dir")) {
        EXPECT_TRUE(directionTexts.contains(photo["dir"].toString()));
    }
    const QJsonArray geo = photo["geo"].toArray();
    ASSERT_EQ(geo.size(), 2);
    EXPECT_GE(geo[0].toDouble(), boxMinLat);
    EXPECT_LE(geo[0].toDouble(), boxMaxLat);
    EXPECT_GE(geo[1].toDouble(), boxMinLng);
    EXPECT_LE(geo[1].toDouble(), boxMaxLng);
}

class SampleBackendProcessTest : public ::testing::Test {
protected:
    // One process serves every fixture test; resetting the static pointer in TearDownTestSuite
    // ends it.
    static void SetUpTestSuite() { m_backend = std::make_unique<SampleBackendProcess>(); }
    static void TearDownTestSuite() { m_backend.reset(); }

    // A failed assertion in SetUp skips the test body and shows the process's error text.
    void SetUp() override { ASSERT_TRUE(m_backend->isRunning()) << m_backend->errorString().toStdString(); }

    static int port() { return m_backend->port(); }

    static std::unique_ptr<SampleBackendProcess> m_backend;
};

std::unique_ptr<SampleBackendProcess> SampleBackendProcessTest::m_backend;

} // namespace

TEST_F(SampleBackendProcessTest, CityBoxGivesClustersAndPhotosOfTheArchiveShape)
{
    EXPECT_EQ(m_backend->baseUrl(), QString("http://127.0.0.1:%1").arg(port()));
    const QJsonObject result = fetchResult(port(), paramsText(12, minLng, minLat, maxLng, maxLat));
    const QJsonArray clusters = result["clusters"].toArray();
    const QJsonArray photos = result["photos"].toArray();
    ASSERT_FALSE(clusters.isEmpty());
    ASSERT_FALSE(photos.isEmpty());
    int clustered = 0;
    for (const QJsonValue& value : clusters) {
        const QJsonObject cluster = value.toObject();
        ASSERT_EQ(cluster.size(), 2);
        // A cluster always covers more than four photos, like the five-photo cluster in
        // ClusteringTest.
        EXPECT_GT(cluster["c"].toInt(), 4);
        clustered += cluster["c"].toInt();
        const QJsonArray geo = cluster["geo"].toArray();
        ASSERT_EQ(geo.size(), 2);
        EXPECT_TRUE(geo[0].toDouble() >= minLat && geo[0].toDouble() <= maxLat);
        EXPECT_TRUE(geo[1].toDouble() >= minLng && geo[1].toDouble() <= maxLng);
    }
    for (const QJsonValue& value : photos)
        expectArchivePhoto(value, minLng, minLat, maxLng, maxLat, 1826, 2000);

    // Every photo of the box is either in a cluster or in the list: the server's data are
    // the same generated archive as an in-process one.
    const samplebackend::Dataset dataset;
    const samplebackend::Polygon box({{maxLng, maxLat}, {minLng, maxLat}, {minLng, minLat}, {maxLng, minLat}, {maxLng, maxLat}});
    // Clustered counts plus listed photos equal all matches, so the process dropped no photo and
    // counted none twice.
    EXPECT_EQ(clustered + photos.size(), static_cast<qsizetype>(dataset.find(box, 1826, 2000).size()));
}

TEST_F(SampleBackendProcessTest, YearRangeNarrowsThePhotos)
{
    // Zoom 17 and above returns photos only, so the counts compare directly.
    const double lng0 = 30.30, lat0 = 59.92, lng1 = 30.34, lat1 = 59.94;
    // One box asked three ways: with default years, with 1900–1910 and with 1700–1750.
    const QJsonObject all = fetchResult(port(), paramsText(18, lng0, lat0, lng1, lat1));
    const QJsonObject narrow = fetchResult(port(), paramsText(18, lng0, lat0, lng1, lat1, 1900, 1910));
    const QJsonObject none = fetchResult(port(), paramsText(18, lng0, lat0, lng1, lat1, 1700, 1750));
    const auto allPhotos = all["photos"].toArray(), narrowPhotos = narrow["photos"].toArray();
    EXPECT_GT(narrowPhotos.size(), 0);
    EXPECT_LT(narrowPhotos.size(), allPhotos.size());
    for (const QJsonValue& value : narrowPhotos)
        expectArchivePhoto(value, lng0, lat0, lng1, lat1, 1900, 1910);
    // No photo falls in 1700–1750 here, the same as the "no years" case of the Dataset tests.
    EXPECT_TRUE(none["photos"].toArray().isEmpty());
    EXPECT_TRUE(none["clusters"].toArray().isEmpty());
}

TEST_F(SampleBackendProcessTest, CloseZoomGivesPhotosOnlyAndTheCapHolds)
{
    for (const int zoom : {17, 18, 20}) {
        SCOPED_TRACE(zoom);
        const QJsonObject result = fetchResult(port(), paramsText(zoom, 30.31, 59.93, 30.33, 59.94));
        EXPECT_TRUE(result["clusters"].toArray().isEmpty());
        EXPECT_FALSE(result["photos"].toArray().isEmpty());
    }
    // A whole city at a close zoom: every photo wanted, at most the cap sent.
    const QJsonObject wide = fetchResult(port(), paramsText(17, 29.5, 59.5, 31.0, 60.5));
    EXPECT_TRUE(wide["clusters"].toArray().isEmpty());
    // Exactly the default cap comes back, so the box holds more photos than the cap.
    EXPECT_EQ(wide["photos"].toArray().size(), samplebackend::ClusteringRules{}.maxPhotos);
}

TEST_F(SampleBackendProcessTest, MalformedRequestsGetAMessageWithStatus200)
{
    const QString good = paramsText(12, minLng, minLat, maxLng, maxLat);
    struct Case {
        const char* name;
        std::string path;
    };
    // "ring not closed" inserts an extra position before the ring's end, so the last position no
    // longer equals the first. "params a number" is valid JSON but not an object. %FF%FE decodes
    // to bytes that are not valid UTF-8.
    const Case cases[] = {
        {"no query", "/api2"},
        {"no method", "/api2?params=" + QUrl::toPercentEncoding(good).toStdString()},
        {"unknown method", archivePath(good, "photo.getAll")},
        {"no params", "/api2?method=photo.getByBounds"},
        {"params not JSON", archivePath("{not json")},
        {"params a number", archivePath("12")},
        {"zoom text", archivePath(QString(good).replace("\"z\":12", "\"z\":\"12\""))},
        {"zoom 21", archivePath(QString(good).replace("\"z\":12", "\"z\":21"))},
        {"ring not closed", archivePath(QString(good).replace("]]]}", "], [30.2, 59.0]]]}"))},
        {"year after year2", archivePath(paramsText(12, minLng, minLat, maxLng, maxLat, 2000, 1900))},
        {"invalid UTF-8", "/api2?method=photo.getByBounds&params=%FF%FE"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const HttpReply reply = httpGet(port(), c.path);
        ASSERT_TRUE(reply.ok) << reply.error.toStdString();
        // Errors still come with status 200 and a "message".
        EXPECT_EQ(reply.status, 200);
        const QJsonObject object = parseObject(reply);
        EXPECT_FALSE(object.contains("result"));
        EXPECT_TRUE(object["message"].isString());
        EXPECT_FALSE(object["message"].toString().isEmpty());
    }
    // The server is still there.
    EXPECT_FALSE(fetchResult(port(), good)["photos"].toArray().isEmpty());
}

TEST_F(SampleBackendProcessTest, ImagesAreJpegsOfTheirSizeAndUnknownFilesAre404)
{
    const QJsonArray photos = fetchResult(port(), paramsText(18, 30.31, 59.93, 30.33, 59.94))["photos"].toArray();
    ASSERT_FALSE(photos.isEmpty());
    const std::string file = photos[0]["file"].toString().toStdString();

    // /_p/a/ serves the full 1024×768 picture and /_p/h/ the 300×225 preview.
    const HttpReply full = httpGet(port(), "/_p/a/" + file);
    const HttpReply preview = httpGet(port(), "/_p/h/" + file);
    ASSERT_TRUE(full.ok && preview.ok);
    EXPECT_EQ(full.status, 200);
    EXPECT_EQ(preview.status, 200);
    EXPECT_EQ(full.contentType, "image/jpeg");
    EXPECT_EQ(preview.contentType, "image/jpeg");
    QImage image;
    ASSERT_TRUE(image.loadFromData(full.body, "JPG"));
    EXPECT_EQ(image.size(), QSize(1024, 768));
    ASSERT_TRUE(image.loadFromData(preview.body, "JPG"));
    EXPECT_EQ(image.size(), QSize(300, 225));
    EXPECT_LT(preview.body.size(), full.body.size());
    EXPECT_EQ(httpGet(port(), "/_p/a/" + file).body, full.body); // from the cache, unchanged

    // Unknown files, an unknown kind "x", an empty name and a ".." segment all give 404.
    for (const std::string& path : std::vector<std::string>{"/_p/a/no/such/file.jpg", "/_p/h/no/such/file.jpg",
                                                            "/_p/x/" + file, "/_p/a/", "/_p/a/../" + file}) {
        SCOPED_TRACE(path);
        EXPECT_EQ(httpGet(port(), path).status, 404);
    }

    // Any name ending in .html gets a page with status 200 that QImage cannot decode.
    const HttpReply html = httpGet(port(), "/_p/a/any/name/broken.html");
    EXPECT_EQ(html.status, 200);
    EXPECT_EQ(html.contentType.rfind("text/html", 0), 0u);
    EXPECT_TRUE(QImage::fromData(html.body).isNull());
}

TEST_F(SampleBackendProcessTest, ListensOnLoopbackOnly)
{
    QFile table("/proc/net/tcp");
    ASSERT_TRUE(table.open(QIODevice::ReadOnly));
    // Local address 127.0.0.1 is "0100007F" in this table; state 0A is LISTEN.
    const QByteArray listening = QString("0100007F:%1").arg(port(), 4, 16, QChar('0')).toUpper().toLatin1();
    // The port is written as four upper-case hex digits; for example, 8080 becomes 1F90.
    const QByteArray anyAddress = QString("00000000:%1").arg(port(), 4, 16, QChar('0')).toUpper().toLatin1();
    const QByteArray content = table.readAll();
    EXPECT_TRUE(content.contains(listening + " 00000000:0000 0A"));
    // No listener on the wildcard address for the same port.
    EXPECT_FALSE(content.contains(anyAddress + " 00000000:0000 0A"));
}

TEST(SampleBackendRunTest, TwoRunsAnswerTheSame)
{
    SampleBackendProcess first({"--photos", "5000"});
    SampleBackendProcess second({"--photos", "5000"});
    ASSERT_TRUE(first.isRunning()) << first.errorString().toStdString();
    ASSERT_TRUE(second.isRunning()) << second.errorString().toStdString();
    // Different ports: each process picked its own free port.
    EXPECT_NE(first.port(), second.port());
    const std::string path = archivePath(paramsText(11, 30.0, 59.7, 30.6, 60.1));
    const HttpReply a = httpGet(first.port(), path), b = httpGet(second.port(), path);
    ASSERT_TRUE(a.ok && b.ok);
    // More than 1000 bytes, so the equality below is not between two trivial answers.
    EXPECT_GT(a.body.size(), 1000);
    EXPECT_EQ(a.body, b.body);

    const QJsonArray photos = parseObject(a)["result"].toObject()["photos"].toArray();
    ASSERT_FALSE(photos.isEmpty());
    const std::string image = "/_p/h/" + photos[0]["file"].toString().toStdString();
    EXPECT_EQ(httpGet(first.port(), image).body, httpGet(second.port(), image).body);

    // --photos changes the archive.
    SampleBackendProcess small({"--photos", "100"});
    ASSERT_TRUE(small.isRunning()) << small.errorString().toStdString();
    // The 100-photo archive gives a shorter body for the same box.
    EXPECT_LT(httpGet(small.port(), path).body.size(), a.body.size());
}

TEST(SampleBackendRunTest, DelayHoldsRepliesButNotShutdown)
{
    SampleBackendProcess backend({"--delay-ms", "700", "--photos", "1000"});
    ASSERT_TRUE(backend.isRunning()) << backend.errorString().toStdString();
    QElapsedTimer timer;
    timer.start();
    const HttpReply reply = httpGet(backend.port(), archivePath(paramsText(12, minLng, minLat, maxLng, maxLat)));
    EXPECT_EQ(reply.status, 200);
    EXPECT_GE(timer.elapsed(), 700);
    // Images are not delayed.
    timer.restart();
    EXPECT_EQ(httpGet(backend.port(), "/_p/h/none.jpg").status, 404);
    // Under 600 ms, below the 700 ms delay.
    EXPECT_LT(timer.elapsed(), 600);

    // A request still waiting does not hold up SIGTERM.
    SampleBackendProcess slow({"--delay-ms", "60000", "--photos", "10"});
    ASSERT_TRUE(slow.isRunning()) << slow.errorString().toStdString();
    // This request waits on the 60-second delay; its reply is ignored.
    std::thread waiting([port = slow.port()] { httpGet(port, archivePath("{}")); });
    // The pause gives the request time to reach the server before the stop.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    timer.restart();
    EXPECT_TRUE(slow.stop(std::chrono::seconds(10))) << slow.errorString().toStdString();
    // Well under the 60-second delay, so the pending request did not hold up the exit.
    EXPECT_LT(timer.elapsed(), 5000);
    waiting.join();
}

TEST(SampleBackendRunTest, StartFailuresAreReportedClearly)
{
    struct Case {
        const char* name;
        QStringList arguments;
    };
    // Holds a localhost port so that "--port" on it cannot be bound.
    QTcpServer occupied;
    ASSERT_TRUE(occupied.listen(QHostAddress::LocalHost));
    const Case cases[] = {
        {"unknown flag", {"--colour", "red"}},
        {"photos not a number", {"--photos", "many"}},
        {"negative delay", {"--delay-ms", "-5"}},
        {"stray argument", {"extra"}},
        {"port taken", {"--port", QString::number(occupied.serverPort())}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SampleBackendProcess backend(c.arguments, std::chrono::seconds(10));
        EXPECT_FALSE(backend.isRunning());
        // A failed start leaves port 0 and an empty baseUrl.
        EXPECT_EQ(backend.port(), 0);
        EXPECT_TRUE(backend.baseUrl().isEmpty());
        EXPECT_TRUE(backend.errorString().contains("exited before listening")) << backend.errorString().toStdString();
    }
}

TEST(SampleBackendRunTest, StopsCleanlyOnSigtermAndSigint)
{
    SampleBackendProcess backend({"--photos", "10"});
    ASSERT_TRUE(backend.isRunning()) << backend.errorString().toStdString();
    // stop() covers the SIGTERM half of the test; true means the process ended cleanly.
    EXPECT_TRUE(backend.stop());
    EXPECT_FALSE(backend.isRunning());
    // Nothing listens on the port any more, so no reply arrives.
    EXPECT_FALSE(httpGet(backend.port(), "/api2").ok);

    SampleBackendProcess interrupted({"--photos", "10"});
    ASSERT_TRUE(interrupted.isRunning()) << interrupted.errorString().toStdString();
    // SIGINT is sent straight to the process id; the test then waits for the exit.
    ASSERT_EQ(::kill(static_cast<pid_t>(interrupted.processId()), SIGINT), 0);
    EXPECT_TRUE(testsupport::waitUntil([&] { return !interrupted.isRunning(); }, std::chrono::seconds(10)));
    EXPECT_TRUE(interrupted.stop()); // already ended, with exit code 0
}

TEST_F(SampleBackendProcessTest, ManyImagesAtOnceAllArrive)
{
    const QJsonArray photos = fetchResult(port(), paramsText(17, 30.0, 59.7, 30.6, 60.1))["photos"].toArray();
    ASSERT_GE(photos.size(), 40);
    std::vector<HttpReply> replies(40);
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < replies.size(); ++i) {
        // Odd indices fetch the full picture and even ones the preview; with i / 2, each of 20
        // photos is fetched in both sizes.
        const std::string kind = i % 2 ? "/_p/a/" : "/_p/h/";
        const std::string path = kind + photos[static_cast<qsizetype>(i / 2)]["file"].toString().toStdString();
        // Each thread writes only its own slot of `replies`, which is never resized, so the
        // reference stays valid until the join.
        threads.emplace_back([&reply = replies[i], path, port = port()] { reply = httpGet(port, path); });
    }
    for (std::thread& thread : threads)
        thread.join();
    for (std::size_t i = 0; i < replies.size(); ++i) {
        SCOPED_TRACE(i);
        ASSERT_TRUE(replies[i].ok) << replies[i].error.toStdString();
        EXPECT_EQ(replies[i].status, 200);
        EXPECT_EQ(QImage::fromData(replies[i].body, "JPG").size(), i % 2 ? QSize(1024, 768) : QSize(300, 225));
    }
}
