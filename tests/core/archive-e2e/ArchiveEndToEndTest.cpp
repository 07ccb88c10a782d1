// The whole road of one map request over loopback: a box, a zoom and years become the
// archive request; the sample backend's reply becomes published photos and clusters.
#include "core/NetworkService.h"
#include "core/PhotosProviderService.h"

#include "reactive/DisposeBag.h"

#include "SampleBackendProcess.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

using namespace core;
using namespace std::chrono_literals;

namespace {

class ArchiveEndToEnd : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(backend.isRunning()) << backend.errorString().toStdString();
        qputenv("YESTERMAP_ARCHIVE_URL", backend.baseUrl().toUtf8());
        provider = std::make_shared<PhotosProviderService>(std::make_shared<NetworkService>());
        provider->visiblePhotos().subscribe([this](const QList<Photo>& list) { photos.push_back(list); }).disposed(bag);
        provider->visibleClusters().subscribe([this](const QList<Cluster>& list) { clusters.push_back(list); }).disposed(bag);
        provider->error().subscribe([this](const base::Error& error) { errors.push_back(error); }).disposed(bag);
    }
    void TearDown() override { qunsetenv("YESTERMAP_ARCHIVE_URL"); }

    testsupport::SampleBackendProcess backend{{"--photos", "20000", "--delay-ms", "150"}};
    std::shared_ptr<PhotosProviderService> provider;
    std::vector<QList<Photo>> photos;
    std::vector<QList<Cluster>> clusters;
    std::vector<base::Error> errors;
    rx::DisposeBag bag;
};

// Saint Petersburg's centre, as the map view model would ask for it.
constexpr double kMaxLat = 60.05, kMaxLng = 30.55, kMinLat = 59.85, kMinLng = 30.1;

} // namespace

TEST_F(ArchiveEndToEnd, ABoxBecomesPublishedPhotosAndClusters)
{
    provider->loadPhotos(kMaxLat, kMaxLng, kMinLat, kMinLng, 12.4);
    ASSERT_TRUE(testsupport::waitUntil([&] { return clusters.size() == 2 || !errors.empty(); }, 20s));
    ASSERT_TRUE(errors.empty()) << errors[0].localizedDescription().toStdString();
    ASSERT_EQ(photos.size(), 2u);
    EXPECT_FALSE(clusters.back().isEmpty());
    for (const Cluster& cluster : clusters.back())
        EXPECT_GT(cluster.count, 1);
    for (const Photo& photo : photos.back()) {
        EXPECT_GE(photo.location.latitude, kMinLat);
        EXPECT_LE(photo.location.latitude, kMaxLat);
        EXPECT_TRUE(photo.file.toString().startsWith(backend.baseUrl() + "/_p/a/"));
        EXPECT_TRUE(photo.thumb.toString().startsWith(backend.baseUrl() + "/_p/h/"));
        EXPECT_LE(photo.yearFrom, 2000);
        EXPECT_GE(photo.yearTo, 1826);
    }

    // Close in, with a narrow year range: no clusters any more, only photos of those years.
    provider->loadPhotos(1900, 1910, 59.9400, 30.3300, 59.9300, 30.3100, 17);
    ASSERT_TRUE(testsupport::waitUntil([&] { return clusters.size() == 3 || !errors.empty(); }, 20s));
    ASSERT_TRUE(errors.empty());
    EXPECT_TRUE(clusters.back().isEmpty());
    for (const Photo& photo : photos.back()) {
        EXPECT_LE(photo.yearFrom, 1910);
        EXPECT_GE(photo.yearTo, 1900);
    }
}

TEST_F(ArchiveEndToEnd, TwoQuickRequestsDeliverOnlyTheSecond)
{
    provider->loadPhotos(kMaxLat, kMaxLng, kMinLat, kMinLng, 10);
    provider->loadPhotos(1950, 1960, kMaxLat, kMaxLng, kMinLat, kMinLng, 17);
    ASSERT_TRUE(testsupport::waitUntil([&] { return clusters.size() == 2 || !errors.empty(); }, 20s));
    testsupport::spin(400ms);
    EXPECT_TRUE(errors.empty());
    EXPECT_EQ(photos.size(), 2u);
    EXPECT_EQ(clusters.size(), 2u);
    EXPECT_TRUE(clusters.back().isEmpty());  // the zoom-17 reply, not the zoom-10 one
}

TEST_F(ArchiveEndToEnd, AnArchiveMessageReachesTheErrorStream)
{
    // Zoom 25 is beyond what the archive answers: it replies with a "message".
    provider->loadPhotos(kMaxLat, kMaxLng, kMinLat, kMinLng, 25);
    ASSERT_TRUE(testsupport::waitUntil([&] { return !errors.empty(); }, 20s));
    EXPECT_EQ(errors[0].domain(), NetworkService::NetworkError::kDomain);
    EXPECT_FALSE(errors[0].localizedDescription().isEmpty());
    EXPECT_EQ(photos.size(), 1u);  // only the initial empty list
}
