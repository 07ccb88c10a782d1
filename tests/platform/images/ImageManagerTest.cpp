/*
 * Tests images::ImageManager against a loopback server with routes for fast PNG and JPEG replies,
 * slow and length-less replies, an HTML page, a JPEG whose header claims 20000 × 20000, and a 500
 * reply. Each load gets a Recorder whose setter, progress and completion handlers append what they
 * receive and note any call made off the main thread. The tests run the event loop until a
 * completion arrives, then spin a little longer so that a second, unwanted call would show up.
 * Together they cover single completion, progress, errors, byte limits, per-target replacement and
 * cancellation, and the memory and disk caches.
 */
#include "images/ImageErrors.h"
#include "images/ImageManager.h"

#include "LoopbackServer.h"
#include "TestImages.h"
#include "TestSupport.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

using namespace std::chrono_literals;
using images::ErrorCode;

namespace {

// What the handlers of one load saw.
struct Recorder {
    // Pairs of received and expected byte counts, in call order.
    QList<QPair<qint64, qint64>> progress;
    QList<base::Result<QImage>> completions;
    QList<QImage> setImages;
    // The flags are ORed, so a single off-thread call anywhere stays recorded.
    bool completedOffMainThread = false;
    bool progressOffMainThread = false;

    // The handlers capture this, so the Recorder must outlive any call of them.
    images::ImageSetter setter()
    {
        return [this](const QImage& image) { setImages.append(image); };
    }
    images::ProgressHandler progressHandler()
    {
        return [this](qint64 received, qint64 expected) {
            progressOffMainThread |= QThread::currentThread() != qApp->thread();
            progress.append({received, expected});
        };
    }
    images::CompletionHandler completion()
    {
        return [this](base::Result<QImage> result) {
            completedOffMainThread |= QThread::currentThread() != qApp->thread();
            completions.append(std::move(result));
        };
    }
};

class ImageManagerTest : public ::testing::Test {
protected:
    ImageManagerTest()
    {
        server.route("/photo.png", {.body = testimages::encoded({120, 80}, Qt::blue)});
        server.route("/photo.jpg", {.contentType = "image/jpeg", .body = testimages::encoded({64, 48}, Qt::green, "JPEG")});
        server.route("/slow.png", {.body = testimages::encoded({300, 200}, Qt::blue), .pieces = 4, .pieceDelay = std::chrono::milliseconds(150)});
        server.route("/chunked.png", {.body = testimages::encoded({300, 200}, Qt::blue), .pieces = 3, .pieceDelay = std::chrono::milliseconds(50),
                                         .announceLength = false});
        server.route("/page.html", {.contentType = "text/html", .body = "<html><body>An article</body></html>"});
        server.route("/huge.jpg", {.contentType = "image/jpeg", .body = testimages::jpegClaiming({20000, 20000})});
        server.route("/gone.png", {.status = 500, .body = testimages::encoded({10, 10}, Qt::blue)});
        // Built after the routes and over a fresh temporary folder, so each test starts with empty
        // caches.
        manager = std::make_unique<images::ImageManager>(configuration());
    }

    images::ImageManager::Configuration configuration() const
    {
        images::ImageManager::Configuration configuration;
        configuration.diskCacheDirectory = cacheDir.path();
        return configuration;
    }

    // Uses the fixture's current manager and the default LoadOptions unless options are given.
    void load(QObject* target, const QString& path, Recorder& recorder, images::LoadOptions options = {})
    {
        manager->load(target, server.url(path), options, recorder.setter(), recorder.progressHandler(),
            recorder.completion());
    }

    testsupport::LoopbackServer server;
    QTemporaryDir cacheDir;
    std::unique_ptr<images::ImageManager> manager;
    // Declared last, so it is destroyed before the manager.
    QObject target;
};

} // namespace

TEST_F(ImageManagerTest, LoadsAnImageIntoItsTargetAndCompletesOnceOnTheMainThread)
{
    Recorder recorder;
    load(&target, "/photo.png", recorder);
    // isLoading is already true when load returns.
    EXPECT_TRUE(manager->isLoading(&target));
    ASSERT_TRUE(testsupport::waitUntil([&] { return !recorder.completions.isEmpty(); }));
    // Spins on so that a second completion or set would be counted.
    testsupport::spin(50ms);

    ASSERT_EQ(recorder.completions.size(), 1);
    ASSERT_TRUE(recorder.completions[0].has_value());
    EXPECT_EQ(recorder.completions[0]->size(), QSize(120, 80));
    // Samples a pixel near the far corner to check the bitmap content, not just its size.
    EXPECT_EQ(recorder.completions[0]->pixelColor(100, 70), QColor(Qt::blue));
    ASSERT_EQ(recorder.setImages.size(), 1);
    EXPECT_EQ(recorder.setImages[0].size(), QSize(120, 80));
    EXPECT_FALSE(recorder.completedOffMainThread);
    EXPECT_FALSE(manager->isLoading(&target));
}

TEST_F(ImageManagerTest, AvoidAutoSetImageHandsTheImageOnlyToTheCompletion)
{
    Recorder recorder;
    load(&target, "/photo.jpg", recorder, {.avoidAutoSetImage = true});
    ASSERT_TRUE(testsupport::waitUntil([&] { return !recorder.completions.isEmpty(); }));
    ASSERT_TRUE(recorder.completions[0].has_value());
    EXPECT_EQ(recorder.completions[0]->size(), QSize(64, 48));
    EXPECT_TRUE(recorder.setImages.isEmpty());
}

TEST_F(ImageManagerTest, ReportsProgressUpToTheAnnouncedSize)
{
    Recorder recorder;
    load(&target, "/slow.png", recorder);
    ASSERT_TRUE(testsupport::waitUntil([&] { return !recorder.completions.isEmpty(); }));
    ASSERT_TRUE(recorder.completions[0].has_value());

    // The expected total is the byte size of the encoded PNG, rebuilt with the same parameters as
    // the route.
    const qint64 total = testimages::encoded({300, 200}, Qt::blue).size();
    // The route sends four pieces, so several reports are expected.
    ASSERT_GE(recorder.progress.size(), 3) << "one report per piece or more";
    // Starting at -1 lets the first report be 0.
    qint64 previous = -1;
    for (const auto& [received, expected] : recorder.progress) {
        EXPECT_GE(received, previous);
        EXPECT_EQ(expected, total);
        previous = received;
    }
    EXPECT_EQ(recorder.progress.last().first, total);
    EXPECT_FALSE(recorder.progressOffMainThread);
}

TEST_F(ImageManagerTest, ProgressOfAReplyWithoutALengthHasNoExpectedSize)
{
    Recorder recorder;
    load(&target, "/chunked.png", recorder);
    ASSERT_TRUE(testsupport::waitUntil([&] { return !recorder.completions.isEmpty(); }));
    ASSERT_TRUE(recorder.completions[0].has_value());
    ASSERT_GE(recorder.progress.size(), 2);
    // Until the end the total is unknown; the last report gives what arrived as the total.
    for (qsizetype i = 0; i + 1 < recorder.progress.size(); ++i)
        EXPECT_LE(recorder.progress[i].second, 0) << recorder.progress[i].first;
    // Progress still ends at the full encoded size when no Content-Length was sent.
    EXPECT_EQ(recorder.progress.last().first, testimages::encoded({300, 200}, Qt::blue).size());
}

TEST_F(ImageManagerTest, FailedLoadsCompleteOnceWithoutAnImage)
{
    // A port with nothing listening on it, so the connection fails.
    const QUrl refused(QStringLiteral("http://127.0.0.1:%1/photo.png").arg(testsupport::closedLoopbackPort()));

    struct Row {
        const char* name;
        QUrl url;
        ErrorCode error;
    };
    // A 500 reply fails as a load even with a valid image body; HTML fails as NotAnImage; 20,000 ×
    // 20,000 = 400 Mpx gives TooLarge; empty and relative URLs give BadAddress.
    const Row rows[] = {
        {"404 page", server.url("/missing.png"), ErrorCode::LoadFailed},
        {"server error with an image body", server.url("/gone.png"), ErrorCode::LoadFailed},
        {"html instead of an image", server.url("/page.html"), ErrorCode::NotAnImage},
        {"header claims 400 megapixels", server.url("/huge.jpg"), ErrorCode::TooLarge},
        {"connection refused", refused, ErrorCode::LoadFailed},
        {"empty address", QUrl(), ErrorCode::BadAddress},
        {"relative address", QUrl("photo.png"), ErrorCode::BadAddress},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Recorder recorder;
        // A new target for each row, so one row's load cannot replace another's.
        QObject view;
        manager->load(&view, row.url, {}, recorder.setter(), recorder.progressHandler(), recorder.completion());
        EXPECT_TRUE(recorder.completions.isEmpty()) << "never inside the load call";
        ASSERT_TRUE(testsupport::waitUntil([&] { return !recorder.completions.isEmpty(); }));
        testsupport::spin(30ms);
        ASSERT_EQ(recorder.completions.size(), 1);
        ASSERT_FALSE(recorder.completions[0].has_value());
        EXPECT_TRUE(recorder.completions[0].error().is(images::kErrorDomain, int(row.error)))
            << recorder.completions[0].error().code();
        EXPECT_TRUE(recorder.setImages.isEmpty());
        // The view is no longer loading once its failure has been delivered.
        EXPECT_FALSE(manager->isLoading(&view));
    }
}

TEST_F(ImageManagerTest, ADownloadBeyondTheByteLimitStopsAndCompletesWithoutAnImage)
{
    auto configuration = this->configuration();
    // The 100,000-byte limit is checked three ways: a reply that never ends, one announcing
    // 100,001 bytes (one over), and 300,000 bytes sent chunked in 30 pieces without a length.
    configuration.maxReplyBytes = 100'000;
    manager = std::make_unique<images::ImageManager>(configuration);
    server.route("/endless.png", {.endless = true});
    server.route("/announced.png", {.body = QByteArray(100'001, 'x')});
    server.route("/long-chunked.png", {.body = QByteArray(300'000, 'x'), .pieces = 30, .announceLength = false});
    for (const char* path : {"/endless.png", "/announced.png", "/long-chunked.png"}) {
        SCOPED_TRACE(path);
        Recorder recorder;
        load(&target, path, recorder);
        ASSERT_TRUE(testsupport::waitUntil([&] { return !recorder.completions.isEmpty(); }));
        testsupport::spin(30ms);
        ASSERT_EQ(recorder.completions.size(), 1);
        ASSERT_FALSE(recorder.completions[0].has_value());
        EXPECT_TRUE(recorder.completions[0].error().is(images::kErrorDomain, int(ErrorCode::TooLarge)))
            << recorder.completions[0].error().code();
        EXPECT_FALSE(manager->isLoading(&target));
        // Progress must never report more than the limit.
        for (const auto& [received, expected] : recorder.progress)
            EXPECT_LE(received, 100'000);
    }
}

TEST_F(ImageManagerTest, ANewerLoadReplacesTheOlderWhichNeverCompletes)
{
    Recorder older;
    Recorder newer;
    load(&target, "/slow.png", older);
    // Waits until the slow load is under way before replacing it.
    ASSERT_TRUE(testsupport::waitUntil([&] { return !older.progress.isEmpty(); }));
    // Saved to show that the older handlers receive nothing after the replacement.
    const qsizetype progressBefore = older.progress.size();

    load(&target, "/photo.png", newer);
    ASSERT_TRUE(testsupport::waitUntil([&] { return !newer.completions.isEmpty(); }));
    testsupport::spin(700ms); // longer than the slow reply takes

    EXPECT_TRUE(older.completions.isEmpty());
    EXPECT_TRUE(older.setImages.isEmpty());
    EXPECT_EQ(older.progress.size(), progressBefore) << "no progress after being replaced";
    ASSERT_EQ(newer.completions.size(), 1);
    ASSERT_TRUE(newer.completions[0].has_value());
    EXPECT_EQ(newer.completions[0]->size(), QSize(120, 80));
}

TEST_F(ImageManagerTest, ReplacingAMemoryCachedLoadBeforeItsDeliveryDropsIt)
{
    Recorder first;
    load(&target, "/photo.png", first);
    ASSERT_TRUE(testsupport::waitUntil([&] { return !first.completions.isEmpty(); }));

    // The cached image would arrive on the next turn of the loop; the newer load wins.
    Recorder cached;
    Recorder failing;
    // cached would be served from memory, but failing replaces it on the same target before
    // delivery.
    load(&target, "/photo.png", cached);
    load(&target, "/page.html", failing);
    ASSERT_TRUE(testsupport::waitUntil([&] { return !failing.completions.isEmpty(); }));
    testsupport::spin(30ms);
    EXPECT_TRUE(cached.completions.isEmpty());
    EXPECT_TRUE(cached.setImages.isEmpty());
    EXPECT_FALSE(failing.completions[0].has_value());
}

TEST_F(ImageManagerTest, CancelledLoadsAndDestroyedTargetsCallNothing)
{
    Recorder cancelled;
    load(&target, "/slow.png", cancelled);
    ASSERT_TRUE(testsupport::waitUntil([&] { return !cancelled.progress.isEmpty(); }));
    // Cancelled mid-download, after progress has started.
    manager->cancel(&target);
    EXPECT_FALSE(manager->isLoading(&target));

    Recorder orphaned;
    {
        QObject shortLived;
        load(&shortLived, "/slow.png", orphaned);
        EXPECT_TRUE(manager->isLoading(&shortLived));
    }
    // Enough time for both slow downloads to have finished had they gone on.
    testsupport::spin(700ms);
    EXPECT_TRUE(cancelled.completions.isEmpty());
    EXPECT_TRUE(orphaned.completions.isEmpty());
    EXPECT_TRUE(orphaned.setImages.isEmpty());

    manager->cancel(&target); // nothing to cancel: no effect
    Recorder again;
    // The target can still be loaded after the cancels.
    load(&target, "/photo.png", again);
    ASSERT_TRUE(testsupport::waitUntil([&] { return !again.completions.isEmpty(); }));
    EXPECT_TRUE(again.completions[0].has_value());
}

TEST_F(ImageManagerTest, TargetsLoadIndependently)
{
    Recorder first;
    Recorder second;
    QObject other;
    load(&target, "/slow.png", first);
    load(&other, "/photo.jpg", second);
    // Both targets complete, so neither load replaced the other.
    ASSERT_TRUE(testsupport::waitUntil([&] { return !first.completions.isEmpty() && !second.completions.isEmpty(); }));
    EXPECT_TRUE(first.completions[0].has_value());
    EXPECT_TRUE(second.completions[0].has_value());
}

TEST_F(ImageManagerTest, ServesRepeatedLoadsFromMemoryThenFromDisk)
{
    Recorder first;
    load(&target, "/photo.png", first);
    ASSERT_TRUE(testsupport::waitUntil([&] { return !first.completions.isEmpty(); }));
    // The first load fetches once and fills the memory cache.
    EXPECT_EQ(server.requestCount("/photo.png"), 1);
    EXPECT_TRUE(manager->memoryCachedImage(server.url("/photo.png")));

    Recorder fromMemory;
    load(&target, "/photo.png", fromMemory);
    EXPECT_TRUE(fromMemory.completions.isEmpty()) << "delivered on a later turn, also from memory";
    ASSERT_TRUE(testsupport::waitUntil([&] { return !fromMemory.completions.isEmpty(); }));
    ASSERT_TRUE(fromMemory.completions[0].has_value());
    EXPECT_EQ(fromMemory.completions[0]->size(), QSize(120, 80));
    EXPECT_EQ(fromMemory.setImages.size(), 1);

    // A fresh manager over the same folder has an empty memory but finds the bytes on disk.
    manager = std::make_unique<images::ImageManager>(configuration());
    EXPECT_FALSE(manager->memoryCachedImage(server.url("/photo.png")));
    Recorder fromDisk;
    load(&target, "/photo.png", fromDisk);
    ASSERT_TRUE(testsupport::waitUntil([&] { return !fromDisk.completions.isEmpty(); }));
    ASSERT_TRUE(fromDisk.completions[0].has_value());
    EXPECT_EQ(fromDisk.completions[0]->size(), QSize(120, 80));
    // Still one request: the bytes came from the disk cache.
    EXPECT_EQ(server.requestCount("/photo.png"), 1);

    // Once both caches are cleared the address is fetched again.
    manager->clearMemoryCache();
    manager->clearDiskCache();
    Recorder refetched;
    load(&target, "/photo.png", refetched);
    ASSERT_TRUE(testsupport::waitUntil([&] { return !refetched.completions.isEmpty(); }));
    EXPECT_TRUE(refetched.completions[0].has_value());
    // Two requests in total once both caches have been cleared.
    EXPECT_EQ(server.requestCount("/photo.png"), 2);
}

TEST_F(ImageManagerTest, FailuresAreNotCached)
{
    // Two failed attempts, so the second shows the failure was not served from a cache.
    for (int attempt = 0; attempt < 2; ++attempt) {
        Recorder recorder;
        load(&target, "/page.html", recorder);
        ASSERT_TRUE(testsupport::waitUntil([&] { return !recorder.completions.isEmpty(); }));
        EXPECT_FALSE(recorder.completions[0].has_value());
    }
    EXPECT_FALSE(manager->memoryCachedImage(server.url("/page.html")));
}

TEST_F(ImageManagerTest, AHandlerMayStartTheNextLoadOfItsTarget)
{
    Recorder second;
    bool firstDone = false;
    // No setter or progress handler; the completion starts a second load on the same target from
    // inside itself.
    manager->load(&target, server.url("/page.html"), {}, {}, {}, [&](base::Result<QImage>) {
        firstDone = true;
        load(&target, "/photo.png", second);
    });
    // Passes only if the load started inside the handler completes.
    ASSERT_TRUE(testsupport::waitUntil([&] { return !second.completions.isEmpty(); }));
    EXPECT_TRUE(firstDone);
    EXPECT_TRUE(second.completions[0].has_value());
}
