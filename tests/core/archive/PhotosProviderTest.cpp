/*
 * Drives PhotosProviderService through a fake network that records each request and keeps its
 * completion. A test can then inspect what was sent and answer it later by hand. Recorder
 * subscribes to the provider's photo, cluster and error streams, stores every emission and ties
 * the subscriptions to its DisposeBag. The tests cover the default and sticky year range, the
 * request's ring and method, zoom rounding, rejection of non-finite input before any request,
 * filtering of replies, how success, empty success and failure change the published lists, and a
 * reply after the provider is gone.
 */
#include "core/PhotosProviderService.h"

#include "reactive/DisposeBag.h"

#include <gtest/gtest.h>

using namespace core;

namespace {

// Records what the provider sends and lets the test answer.
class FakeNetwork final : public NetworkLayer {
public:
    // One captured call; the test invokes completion later to deliver a reply.
    struct Sent {
        std::shared_ptr<PhotosRequest> request;
        Completion completion;
    };
    // Stores the call instead of sending it, so nothing completes until a test invokes the kept
    // completion.
    void send(std::shared_ptr<PhotosRequest> request, Completion completion) override
    {
        sent.push_back({std::move(request), std::move(completion)});
    }
    std::vector<Sent> sent;
};

struct Recorder {
    std::vector<QList<Photo>> photos;
    std::vector<QList<Cluster>> clusters;
    std::vector<base::Error> errors;
    rx::DisposeBag bag;

    // Subscribing here lets any value the streams replay reach the lists first; the photo stream
    // replays an empty list at once, as the publishing test shows.
    explicit Recorder(PhotosProviderService& provider)
    {
        provider.visiblePhotos().subscribe([this](const QList<Photo>& list) { photos.push_back(list); }).disposed(bag);
        provider.visibleClusters().subscribe([this](const QList<Cluster>& list) { clusters.push_back(list); }).disposed(bag);
        provider.error().subscribe([this](const base::Error& error) { errors.push_back(error); }).disposed(bag);
    }
};

// Builds a reply photo whose file name comes from cid, e.g. cid 3 gives "f3.jpg", with fixed years
// and title; only geo varies between callers.
PhotosResponseData::Photo archivePhoto(qint64 cid, GeoNumbers geo)
{
    PhotosResponseData::Photo photo;
    photo.cid = cid;
    photo.file = QStringLiteral("f%1.jpg").arg(cid);
    photo.year = 1900;
    photo.year2 = 1901;
    photo.title = QStringLiteral("t");
    photo.geo = geo;
    return photo;
}

class PhotosProviderTest : public ::testing::Test {
protected:
    // The test keeps its own handle on the network, so kept completions outlive a reset of
    // provider.
    std::shared_ptr<FakeNetwork> network = std::make_shared<FakeNetwork>();
    std::shared_ptr<PhotosProviderService> provider = std::make_shared<PhotosProviderService>(network);
};

} // namespace

// The first load without years sends 1826 to 2000; after a load with 1900 to 1950, a later load
// without years reuses that range and the getters report it.
TEST_F(PhotosProviderTest, YearRangeStartsAtTheSystemRangeAndSticks)
{
    provider->loadPhotos(59.95, 30.4, 59.9, 30.3, 12);
    ASSERT_EQ(network->sent.size(), 1u);
    EXPECT_EQ(network->sent[0].request->year, 1826);
    EXPECT_EQ(network->sent[0].request->year2, 2000);

    provider->loadPhotos(1900, 1950, 59.95, 30.4, 59.9, 30.3, 12);
    provider->loadPhotos(59.95, 30.4, 59.9, 30.3, 12);
    ASSERT_EQ(network->sent.size(), 3u);
    for (size_t i : {1u, 2u}) {
        EXPECT_EQ(network->sent[i].request->year, 1900);
        EXPECT_EQ(network->sent[i].request->year2, 1950);
    }
    EXPECT_EQ(provider->fromYear(), 1900);
    EXPECT_EQ(provider->toYear(), 1950);
}

// Each corner is [longitude, latitude]: starting from the first pair, the ring moves to the second
// longitude, then the second latitude, back to the first longitude, and repeats the start to
// close.
TEST_F(PhotosProviderTest, BuildsTheClosedRingAndMethod)
{
    provider->loadPhotos(59.95, 30.4, 59.9, 30.3, 12);
    const auto& request = *network->sent.at(0).request;
    EXPECT_EQ(request.path(), "photo.getByBounds");
    const QList<QList<double>> ring{{30.4, 59.95}, {30.3, 59.95}, {30.3, 59.9}, {30.4, 59.9}, {30.4, 59.95}};
    EXPECT_EQ(request.geometry, ring);
}

TEST_F(PhotosProviderTest, ZoomIsRoundedHalfAwayFromZero)
{
    const struct { double zoom; qint64 sent; } cases[] = {
        {16.5, 17}, {16.49, 16}, {12.5, 13}, {-0.5, -1}, {-1.4, -1}, {0.0, 0}, {20.9999, 21},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.zoom);
        provider->loadPhotos(1, 1, 0, 0, c.zoom);
        EXPECT_EQ(network->sent.back().request->zoom, c.sent);
    }
}

// Each bad input yields exactly one error in the provider's domain with a non-empty description,
// and no request is sent; 1e19 lies beyond the qint64 range, so it counts as an invalid zoom.
TEST_F(PhotosProviderTest, UnusableZoomOrCoordinatesAreErrorsNotRequests)
{
    Recorder recorder(*provider);
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct { const char* name; double lat; double zoom; int code; } cases[] = {
        {"nan zoom", 1, nan, PhotosProviderService::Errors::invalidZoom},
        {"infinite zoom", 1, inf, PhotosProviderService::Errors::invalidZoom},
        {"huge zoom", 1, 1e19, PhotosProviderService::Errors::invalidZoom},
        {"-huge zoom", 1, -1e19, PhotosProviderService::Errors::invalidZoom},
        {"nan latitude", nan, 12, PhotosProviderService::Errors::invalidCoordinate},
        {"infinite latitude", -inf, 12, PhotosProviderService::Errors::invalidCoordinate},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const size_t before = recorder.errors.size();
        provider->loadPhotos(c.lat, 1, 0, 0, c.zoom);
        ASSERT_EQ(recorder.errors.size(), before + 1);
        EXPECT_TRUE(recorder.errors.back().is(PhotosProviderService::Errors::kDomain, c.code));
        EXPECT_FALSE(recorder.errors.back().localizedDescription().isEmpty());
    }
    EXPECT_TRUE(network->sent.empty());
}

// Photos 2, 3 and 4 have three, one and no geo numbers and are dropped, leaving 1 and 5 in order;
// both clusters are kept, the three-number one cut to its first two.
TEST_F(PhotosProviderTest, PublishesPhotosWithTwoGeoNumbersAndAllClusters)
{
    Recorder recorder(*provider);
    provider->loadPhotos(1, 1, 0, 0, 10);
    PhotosResponseData data;
    data.photos = {archivePhoto(1, {59.9, 30.3}), archivePhoto(2, {59.9, 30.3, 0}), archivePhoto(3, {59.9}),
                   archivePhoto(4, {}), archivePhoto(5, {10, 20})};
    data.clusters = {{{1, 2, 3}, 10}, {{5, 6}, 20}};
    network->sent[0].completion(Response<PhotosResponseData>{data, std::nullopt});

    ASSERT_EQ(recorder.photos.size(), 2u);  // the replayed empty list, then the reply
    EXPECT_TRUE(recorder.photos[0].isEmpty());
    ASSERT_EQ(recorder.photos[1].size(), 2);
    EXPECT_EQ(recorder.photos[1][0].id, 1);
    EXPECT_EQ(recorder.photos[1][1].id, 5);
    ASSERT_EQ(recorder.clusters.size(), 2u);
    EXPECT_EQ(recorder.clusters[1], (QList<Cluster>{{10, {1, 2}}, {20, {5, 6}}}));
    EXPECT_TRUE(recorder.errors.empty());
}

// A failed reply emits an error but no new photo or cluster lists, so both counts stay at two; a
// later empty success publishes empty lists.
TEST_F(PhotosProviderTest, EmptySuccessClearsAndFailureKeepsTheLists)
{
    Recorder recorder(*provider);
    provider->loadPhotos(1, 1, 0, 0, 10);
    PhotosResponseData data;
    data.photos = {archivePhoto(1, {1, 2})};
    network->sent[0].completion(Response<PhotosResponseData>{data, std::nullopt});

    provider->loadPhotos(1, 1, 0, 0, 10);
    network->sent[1].completion(base::failure(base::Error("x", 1, "Broken")));
    EXPECT_EQ(recorder.photos.size(), 2u);
    EXPECT_EQ(recorder.clusters.size(), 2u);
    ASSERT_EQ(recorder.errors.size(), 1u);
    EXPECT_EQ(recorder.errors[0].localizedDescription(), "Broken");

    provider->loadPhotos(1, 1, 0, 0, 10);
    network->sent[2].completion(Response<PhotosResponseData>{PhotosResponseData{}, std::nullopt});
    ASSERT_EQ(recorder.photos.size(), 3u);
    EXPECT_TRUE(recorder.photos.back().isEmpty());
    EXPECT_TRUE(recorder.clusters.back().isEmpty());
}

// The completion is kept past the provider's destruction; calling it then must be ignored.
TEST_F(PhotosProviderTest, ReplyAfterTheProviderIsGoneDoesNothing)
{
    provider->loadPhotos(1, 1, 0, 0, 10);
    auto completion = network->sent[0].completion;
    provider.reset();
    completion(Response<PhotosResponseData>{PhotosResponseData{}, std::nullopt});  // must not crash
    SUCCEED();
}
