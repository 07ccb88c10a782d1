/*
 * Checks ExploreMapViewModelImpl against fakes. SetUp builds a fresh view model with a fake
 * router, photo provider, location provider, subscription service and geocoder, plus a fixed clock
 * and its own serial queue for building markers. Every error, message and current-location value
 * the view model emits is recorded. Tests drive it through its public calls, or by pushing values
 * into the fakes' streams, and then compare what reached the fakes or the recorded lists. Marker
 * tests first attach two annotation managers with setManagers, then feed replies through reply,
 * which waits on the marker queue before the managers' annotations are read.
 */
#include "ExploreMapFakes.h"
#include "MarkerTestSupport.h"
#include "TestSupport.h"

#include "app/Scenes/Map/ExploreMapViewModelImpl.h"
#include "core/Config/BuildSettings.h"

#include "kit/ViewController.h"
#include "map/PointAnnotationManager.h"
#include "places/AutocompleteResultsController.h"
#include "places/PlaceSearch.h"

#include <QCoreApplication>
#include <QSet>
#include <QThread>
#include <QUuid>

#include <gtest/gtest.h>

#include <atomic>

using app::ExploreMapViewModelImpl;

namespace {

// Both texts must match the view model's own strings exactly, because the tests compare the
// recorded error and message lists by equality.
constexpr const char* kTooMany = "There are too many pictures on the map. Try reducing the subscription area";
constexpr const char* kSubscribed = "You have successfully subscribed to updates on this location";

// The visible box of the tests: latitudes 59.90 to 59.95, longitudes 30.30 to 30.40.
const map::CoordinateBounds kVisible{{59.90, 30.30}, {59.95, 30.40}};

// Every fake is created by a default member initializer, so all of them exist before SetUp calls
// makeViewModel.
class ExploreMapViewModelTest : public ::testing::Test {
protected:
    void SetUp() override { makeViewModel(); }

    void makeViewModel()
    {
        // makeGeocoder hands back the fixture's single fake so tests can read what it was asked.
        // now is fixed so the fallback subscription title is predictable. markerQueue is the same
        // queue that reply later syncs on.
        ExploreMapViewModelImpl::Environment environment;
        environment.makeGeocoder = [this] { return geocoder; };
        environment.now = [] { return QDateTime(QDate(2026, 12, 14), QTime(19, 5)); };
        environment.markerQueue = markerQueue;
        // MarkerTapWithTheCoordinatorGoneDoesNothing shows that this MainRouter stops being alive
        // once the fixture drops its pointer, so the view model does not keep the router alive.
        // The settings are a fresh throwaway fake.
        viewModel = ExploreMapViewModelImpl::create(app::MainRouter(router), nullptr, photos, markers, location,
                                                    std::make_shared<apptest::FakeSettings>(), subscriptions,
                                                    environment);
        // Emissions are appended in arrival order, so tests compare whole sequences rather than
        // just the last value.
        viewModel->error().subscribe([this](const QString& text) { errors.push_back(text); }, bag);
        viewModel->message().subscribe([this](const QString& text) { messages.push_back(text); }, bag);
        // currentLocation delivers a starting value on subscribe, which is why the location test
        // expects a leading nullopt.
        viewModel->currentLocation().subscribe(
            [this](const std::optional<location::Location>& value) { locations.push_back(value); }, bag);
    }

    // Only tests that call this have managers. SubscribingBeforeTheManagersAreSetGoesAhead depends
    // on the view model having none.
    void setManagers()
    {
        photoManager = std::make_shared<map::PointAnnotationManager>("photos", std::nullopt, [this] {
            // Each run of the callback folds into markersOffMain. It stays true only if every run
            // was both off the application's main thread and on the marker queue; a single failing
            // run makes it false for the rest of the test.
            markersOffMain = markersOffMain && QThread::currentThread() != QCoreApplication::instance()->thread() && markerQueue->isCurrent();
        });
        // The cluster manager's callback checks nothing; the photo manager's runs stand for both.
        clusterManager = std::make_shared<map::PointAnnotationManager>("clusters", std::nullopt, [] {});
        viewModel->setPhotosAnnotationManager(photoManager);
        viewModel->setClustersAnnotationManager(clusterManager);
    }

    // Hands a reply to the view model and waits until its markers are on the managers.
    void reply(const QList<core::Photo>& photoList, const QList<core::Cluster>& clusterList)
    {
        photos->photos.onNext(photoList);
        photos->clusters.onNext(clusterList);
        // Because the queue is serial, this empty sync returns only after the marker work queued
        // by the two onNext calls has finished.
        markerQueue->sync([] {});
    }

    // For example, count 3 gives ids 1, 2, 3 at latitudes 59.90000, 59.90001 and 59.90002, all at
    // longitude 30.3 and inside kVisible.
    static QList<core::Photo> somePhotos(int count)
    {
        QList<core::Photo> list;
        for (int i = 0; i < count; ++i)
            list.append(apptest::photoAt(i + 1, 59.9 + i * 1e-5, 30.3));
        return list;
    }

    std::shared_ptr<dispatch::SerialQueue> markerQueue =
        std::make_shared<dispatch::SerialQueue>("test.markers", dispatch::QoS::Utility);
    std::shared_ptr<apptest::FakeRouter> router = std::make_shared<apptest::FakeRouter>();
    std::shared_ptr<apptest::FakePhotosProvider> photos = std::make_shared<apptest::FakePhotosProvider>();
    std::shared_ptr<app::MapAnnotationLayer> markers = apptest::makeService();
    std::shared_ptr<apptest::FakeLocationProvider> location = std::make_shared<apptest::FakeLocationProvider>();
    std::shared_ptr<apptest::FakeSubscriptions> subscriptions = std::make_shared<apptest::FakeSubscriptions>();
    std::shared_ptr<apptest::FakeGeocoder> geocoder = std::make_shared<apptest::FakeGeocoder>();
    std::shared_ptr<map::PointAnnotationManager> photoManager;
    std::shared_ptr<map::PointAnnotationManager> clusterManager;
    // Atomic because the manager's callback writes it on the marker queue's thread while the test
    // body reads it on the main thread.
    std::atomic<bool> markersOffMain = true;
    std::shared_ptr<ExploreMapViewModelImpl> viewModel;
    std::vector<QString> errors;
    std::vector<QString> messages;
    std::vector<std::optional<location::Location>> locations;
    rx::DisposeBag bag;
};

// Only latitude and longitude are set and the other fields keep their defaults, so two fixes
// compare equal exactly when their coordinates do.
location::Location fix(double latitude, double longitude)
{
    location::Location value;
    value.latitude = latitude;
    value.longitude = longitude;
    return value;
}

TEST_F(ExploreMapViewModelTest, TheMapNamesTheProgramToItsServers)
{
    EXPECT_EQ(viewModel->mapOptions().styleAddress, core::BuildSettings::mapStyleAddress());
    // The user agent is compared as UTF-8 bytes, not as a QString.
    EXPECT_EQ(viewModel->mapOptions().userAgent, core::BuildSettings::userAgent().toUtf8());
}

// The expected box grows the visible one by about 0.005619 degrees of latitude and 0.011237 of
// longitude on each side, about 11.2 percent of each span. For example, the minimum latitude is
// 59.90 - 0.005619 = 59.894381, and the 5e-7 tolerance allows rounding at the sixth decimal.
TEST_F(ExploreMapViewModelTest, RequestsTheEnlargedBoxWithTheCornersInProviderOrder)
{
    viewModel->visibleAreaChanged(kVisible, 14.5);

    ASSERT_EQ(photos->requests.size(), 1u);
    const auto& request = photos->requests[0];
    // A plain visible-area change sends no year range.
    EXPECT_FALSE(request.years);
    EXPECT_NEAR(request.maxLat, 59.955619, 5e-7);
    EXPECT_NEAR(request.maxLng, 30.411237, 5e-7);
    EXPECT_NEAR(request.minLat, 59.894381, 5e-7);
    EXPECT_NEAR(request.minLng, 30.288763, 5e-7);
    EXPECT_EQ(request.zoom, 14.5);
}

TEST_F(ExploreMapViewModelTest, YearsArePassedFirstAndKeptForLaterRequests)
{
    viewModel->yearsChanged(1900, 1950, kVisible, 12);
    viewModel->visibleAreaChanged(kVisible, 13);

    ASSERT_EQ(photos->requests.size(), 2u);
    EXPECT_EQ(photos->requests[0].years, std::pair(1900, 1950));
    EXPECT_NEAR(photos->requests[0].minLat, 59.894381, 5e-7);
    EXPECT_EQ(photos->requests[0].zoom, 12);
    // Only the years call carries the range in its request. The later request has none, while the
    // provider still reports 1900 to 1950 as its current range.
    EXPECT_FALSE(photos->requests[1].years);
    EXPECT_EQ(photos->fromYear(), 1900);
    EXPECT_EQ(photos->toYear(), 1950);
}

TEST_F(ExploreMapViewModelTest, SubscribingCountsPhotoMarkersAndClusterCounts)
{
    struct Case {
        const char* name;
        int photoMarkers;
        bool accepted;
    };
    // The limit counts each photo marker once and each cluster by its count: 480 + 10 + 10 = 500
    // is accepted, and 481 + 20 = 501 is refused.
    const Case cases[] = {{"480 photos and 2 x 10 = 500", 480, true}, {"481 photos and 2 x 10 = 501", 481, false}};
    setManagers();
    for (const Case& c : cases) {
        // The fixture is shared across cases, so each case clears what the previous one recorded.
        errors.clear();
        subscriptions->calls.clear();
        geocoder->asked.clear();
        // Each reply replaces the previous case's markers, so each case is counted only from its
        // own reply.
        reply(somePhotos(c.photoMarkers), {apptest::clusterOf(10), apptest::clusterOf(10)});

        viewModel->subscribeToArea(1826, 2000, kVisible, 13);

        // A refused subscription reaches neither the subscription service nor the geocoder.
        EXPECT_EQ(subscriptions->calls.size(), c.accepted ? 1u : 0u) << c.name;
        EXPECT_EQ(geocoder->asked.size(), c.accepted ? 1u : 0u) << c.name;
        EXPECT_EQ(errors, c.accepted ? std::vector<QString>{} : std::vector<QString>{kTooMany}) << c.name;
    }
}

// 600 photos plus a cluster of 1000 is far over the limit. With no managers attached, the
// subscription still goes through without an error, so the limit only applies once managers are
// set.
TEST_F(ExploreMapViewModelTest, SubscribingBeforeTheManagersAreSetGoesAhead)
{
    reply(somePhotos(600), {apptest::clusterOf(1000)});
    viewModel->subscribeToArea(1826, 2000, kVisible, 13);

    EXPECT_TRUE(errors.empty());
    ASSERT_EQ(subscriptions->calls.size(), 1u);
}

TEST_F(ExploreMapViewModelTest, TitleIsTheFirstAddressOrTheLocalDateAndTime)
{
    struct Case {
        const char* name;
        std::optional<QStringList> lines;
        QString title;
    };
    // An answer's lines are joined with ", ". An empty list gives an empty title rather than the
    // date. Only a missing answer falls back to the fixed clock, formatted as day.month.year
    // hours:minutes.
    const Case cases[] = {
        {"two lines", QStringList{"Nevsky Prospekt, 28", "Saint Petersburg"}, "Nevsky Prospekt, 28, Saint Petersburg"},
        {"a result without lines", QStringList{}, ""},
        {"no response", std::nullopt, "14.12.2026 19:05"},
    };
    for (const Case& c : cases) {
        subscriptions->calls.clear();
        geocoder->asked.clear();
        geocoder->answer = c.lines;

        viewModel->subscribeToArea(1900, 1950, kVisible, 13.5);

        ASSERT_EQ(subscriptions->calls.size(), 1u) << c.name;
        const auto& call = subscriptions->calls[0];
        EXPECT_EQ(call.title, c.title) << c.name;
        EXPECT_EQ(std::tuple(call.fromYear, call.toYear, call.zoom), std::tuple(1900, 1950, 13.5)) << c.name;
        // The subscription uses the same enlarged box as the photo requests.
        EXPECT_NEAR(call.minLat, 59.894381, 5e-7) << c.name;
        EXPECT_NEAR(call.maxLng, 30.411237, 5e-7) << c.name;
        ASSERT_EQ(geocoder->asked.size(), 1u) << c.name;
        // The geocoder is asked about the visible box's centre: (59.90 + 59.95) / 2 = 59.925 and
        // (30.30 + 30.40) / 2 = 30.35.
        EXPECT_NEAR(geocoder->asked[0].latitude, 59.925, 1e-9) << c.name;
        EXPECT_NEAR(geocoder->asked[0].longitude, 30.35, 1e-9) << c.name;
    }
}

TEST_F(ExploreMapViewModelTest, SubscriptionResultBecomesAMessageOrAnError)
{
    // Two subscriptions let each kind of outcome be checked on its own; the fake runs a completion
    // only when the test calls it.
    viewModel->subscribeToArea(1826, 2000, kVisible, 13);
    viewModel->subscribeToArea(1826, 2000, kVisible, 13);
    ASSERT_EQ(subscriptions->calls.size(), 2u);

    // An empty success value yields the success message, while a failure yields its error text as
    // an error.
    subscriptions->calls[0].completion({});
    subscriptions->calls[1].completion(base::failure(base::Error("test", 1, "No push token")));

    EXPECT_EQ(messages, std::vector<QString>{kSubscribed});
    EXPECT_EQ(errors, std::vector<QString>{"No push token"});
}

TEST_F(ExploreMapViewModelTest, FirstPhotoErrorIsSkippedLocationErrorsAreNot)
{
    // The first photo error is swallowed and later ones are shown. Location and autocomplete
    // errors appear from the first one, and all arrive in order.
    photos->errors.onNext(base::Error("archive", 1, "first"));
    photos->errors.onNext(base::Error("archive", 2, "second"));
    location->errors.onNext(base::Error("location", 1, "denied"));
    viewModel->didFailAutocomplete(nullptr, base::Error("places", 1, "no predictions"));

    EXPECT_EQ(errors, (std::vector<QString>{"second", "denied", "no predictions"}));
}

TEST_F(ExploreMapViewModelTest, FirstFixMovesTheMapOnceAndTheButtonAnyTime)
{
    // A press before any fix emits nullopt. The first fix emits itself, the second fix emits
    // nothing on its own, and each later press emits the latest fix.
    viewModel->moveToCurrentLocation();
    location->location.onNext(fix(59.93, 30.33));
    location->location.onNext(fix(59.94, 30.34));
    viewModel->moveToCurrentLocation();
    viewModel->moveToCurrentLocation();

    const std::vector<std::optional<location::Location>> expected{
        std::nullopt,      // the subject's start
        std::nullopt,      // the button before any fix
        fix(59.93, 30.33), // the first fix
        fix(59.94, 30.34), // the button, twice at the same place
        fix(59.94, 30.34),
    };
    EXPECT_EQ(locations, expected);
}

TEST_F(ExploreMapViewModelTest, EveryReplyReplacesBothMarkerListsOffTheMainThread)
{
    struct Case {
        const char* name;
        int photoCount;
        int clusterCount;
    };
    // The cases include each list being empty, so a reply must be able to clear a list as well as
    // fill it.
    const Case cases[] = {{"photos and clusters", 3, 2}, {"no photos", 0, 2}, {"no clusters", 3, 0}, {"nothing", 0, 0}};
    setManagers();
    for (const Case& c : cases) {
        QList<core::Cluster> clusters;
        for (int i = 0; i < c.clusterCount; ++i)
            clusters.append(apptest::clusterOf(7 + i));
        // Each reply overwrites what the previous case left, so the sizes must equal this case's
        // counts.
        reply(somePhotos(c.photoCount), clusters);

        const auto photoMarkers = photoManager->annotations();
        const auto clusterMarkers = clusterManager->annotations();
        ASSERT_EQ(photoMarkers.size(), size_t(c.photoCount)) << c.name;
        ASSERT_EQ(clusterMarkers.size(), size_t(c.clusterCount)) << c.name;
        for (const auto& marker : clusterMarkers) {
            EXPECT_TRUE(marker.image.hasBitmap()) << c.name;
            EXPECT_TRUE(marker.customData.value("count").isDouble()) << c.name;
        }
        if (c.clusterCount > 0) {
            // Clusters are built with counts 7, 8 and so on, so a count of 8 on the second marker
            // shows that both the order and the counts are kept.
            EXPECT_EQ(clusterMarkers[1].customData.value("count").toDouble(), 8.0) << c.name;
        }
        for (const auto& marker : photoMarkers) {
            EXPECT_TRUE(marker.image.hasBitmap()) << c.name;
            EXPECT_FALSE(marker.isSelected || marker.isDraggable) << c.name;
            EXPECT_TRUE(marker.customData.isEmpty()) << c.name;
        }
    }
    // This is checked once, after all cases. False would mean some marker update ran on the main
    // thread or outside the marker queue.
    EXPECT_TRUE(markersOffMain);
}

TEST_F(ExploreMapViewModelTest, MarkersGetFreshIdentifiersAndImageNamesOnEveryRebuild)
{
    setManagers();
    reply(somePhotos(2), {apptest::clusterOf(5)});
    const auto before = photoManager->annotations();
    reply(somePhotos(2), {apptest::clusterOf(5)});
    const auto after = photoManager->annotations();

    QSet<QString> names;
    for (const auto* list : {&before, &after}) {
        for (const auto& marker : *list) {
            names.insert(marker.id);
            names.insert(marker.imageName);
            EXPECT_FALSE(QUuid::fromString(marker.id).isNull());
        }
    }
    // Two photos in each of two rebuilds, each with an id and an image name, give 8 strings. All 8
    // being distinct means no id or image name is reused between markers or between rebuilds.
    EXPECT_EQ(names.size(), 8);
    // The first photo from somePhotos sits at 59.9, 30.3.
    EXPECT_EQ(after[0].coordinate, (map::LatLng{59.9, 30.3}));
}

TEST_F(ExploreMapViewModelTest, PhotoMarkerOpensTheGalleryClusterMarkerIsConsumed)
{
    setManagers();
    const QList<core::Photo> list = somePhotos(3);
    reply(list, {apptest::clusterOf(4)});

    const auto photoMarker = photoManager->annotations()[1];
    const auto clusterMarker = clusterManager->annotations()[0];
    // A cluster tap reports the tap as handled but routes nowhere.
    EXPECT_TRUE(clusterMarker.tapHandler(clusterMarker));
    EXPECT_TRUE(router->triggered.empty());
    // Tapping the photo at index 1 opens the gallery on that photo, carrying the whole reply list.
    EXPECT_TRUE(photoMarker.tapHandler(photoMarker));

    ASSERT_EQ(router->triggered.size(), 1u);
    const auto* gallery = std::get_if<app::route::Gallery>(&router->triggered[0].first);
    ASSERT_NE(gallery, nullptr);
    EXPECT_EQ(gallery->photo.id, list[1].id);
    EXPECT_EQ(gallery->list, list);
    EXPECT_TRUE(gallery->shouldSortByShown);
    // The flag paired with the route is true.
    EXPECT_TRUE(router->triggered[0].second);
}

TEST_F(ExploreMapViewModelTest, MarkerTapWithTheCoordinatorGoneDoesNothing)
{
    setManagers();
    reply(somePhotos(1), {});
    const auto marker = photoManager->annotations()[0];
    // Dropping the fixture's only pointer leaves the view model's MainRouter dead.
    router.reset();

    EXPECT_FALSE(viewModel->router().isAlive());
    // The tap is still reported as handled, and it raises no error.
    EXPECT_TRUE(marker.tapHandler(marker));
    EXPECT_TRUE(errors.empty());
}

TEST_F(ExploreMapViewModelTest, NeitherMarkersNorStreamsKeepTheViewModelAlive)
{
    setManagers();
    reply(somePhotos(2), {apptest::clusterOf(3)});
    const std::weak_ptr<ExploreMapViewModelImpl> weak = viewModel;
    viewModel.reset();

    EXPECT_TRUE(weak.expired());
    const auto marker = photoManager->annotations()[0];
    // The tap handler outlives the view model; it still reports handled and routes nothing.
    EXPECT_TRUE(marker.tapHandler(marker));
    EXPECT_TRUE(router->triggered.empty());
    // Two errors are sent because the first one is always skipped. The second would have been
    // shown if the view model's stream subscriptions had survived its release.
    photos->errors.onNext(base::Error("archive", 1, "first"));
    photos->errors.onNext(base::Error("archive", 2, "second"));
    EXPECT_TRUE(errors.empty());
}

// Returns no request handle and never calls the completion, so the results controller gets no
// predictions or details while it is presented.
class NoPlaceSearch final : public places::PlaceSearch {
public:
    std::shared_ptr<http::RequestHandle> autocomplete(const QString&, const QString&,
                                                      base::Completion<QList<places::Prediction>>) override
    {
        return nullptr;
    }
    std::shared_ptr<http::RequestHandle> details(const QString&, const QString&, base::Completion<places::Place>) override
    {
        return nullptr;
    }
};

TEST_F(ExploreMapViewModelTest, PickedPlaceMovesTheCameraAndClosesTheSearch)
{
    struct Case {
        const char* name;
        std::optional<places::Viewport> viewport;
        std::vector<map::CoordinateBounds> bounds;
        std::vector<map::LatLng> centres;
    };
    // The third case crosses the antimeridian: the east longitude -179 comes back as 181 (-179 +
    // 360), which keeps east greater than west.
    const Case cases[] = {
        {"with a viewport", places::Viewport{{59.8, 30.1}, {60.1, 30.6}}, {{{59.8, 30.1}, {60.1, 30.6}}}, {}},
        {"without a viewport", std::nullopt, {}, {{59.93, 30.33}}},
        {"a viewport across 180 degrees", places::Viewport{{-17.0, 178.0}, {-16.0, -179.0}},
         {{{-17.0, 178.0}, {-16.0, 181.0}}}, {}},
    };
    for (const Case& c : cases) {
        std::vector<map::CoordinateBounds> bounds;
        std::vector<map::LatLng> centres;
        // Per-case subscriptions end with each iteration, so one case never collects another
        // case's values.
        rx::DisposeBag caseBag;
        viewModel->placeBounds().subscribe([&](const map::CoordinateBounds& value) { bounds.push_back(value); }, caseBag);
        viewModel->placeLocation().subscribe([&](const map::LatLng& value) { centres.push_back(value); }, caseBag);

        // The host must be sized and shown for the presentation to complete. The test waits until
        // the search controller is actually presented before picking a place.
        kit::ViewController host;
        host.view()->resize(390, 844);
        host.view()->show();
        QPointer<places::AutocompleteResultsController> search =
            new places::AutocompleteResultsController(std::make_shared<NoPlaceSearch>());
        host.present(search, false);
        ASSERT_TRUE(testsupport::waitUntil([&] { return host.presentedViewController() == search.data(); })) << c.name;

        places::Place place;
        place.coordinate = {59.93, 30.33};
        place.viewport = c.viewport;
        // A place with a viewport moves the camera to the viewport's bounds and emits no centre.
        // Without a viewport, only the coordinate is emitted, as the centre.
        viewModel->didAutocomplete(search, place);

        EXPECT_EQ(bounds, c.bounds) << c.name;
        EXPECT_EQ(centres, c.centres) << c.name;
        // Picking a place also dismisses the search controller, leaving nothing presented.
        EXPECT_TRUE(testsupport::waitUntil([&] { return host.presentedViewController() == nullptr; })) << c.name;
    }
}

} // namespace
