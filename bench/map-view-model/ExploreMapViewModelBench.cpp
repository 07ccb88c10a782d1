// The map view model's marker road for one reply of 10,000 photos and 2,000 clusters, on the
// view model's own utility queue: marker images from a warm cache, fresh identifiers and image
// names, tap handlers, and the hand-over of both lists to a map view's two annotation managers.
// Beside it the floor: replacing a manager's list with 12,000 prepared annotations on the same
// kind of queue. Both wait from the main thread for the queue to finish, and run by turns.
#include "Interleaved.h"

#include "app/Scenes/Map/ExploreMapViewModelImpl.h"
#include "app/Scenes/Map/MapAnnotationService.h"

#include "core/SettingsProviderService.h"
#include "map/MapView.h"
#include "ui/Fonts.h"

#include <QCoreApplication>
#include <QStandardPaths>

#include <benchmark/benchmark.h>

#include <array>

namespace {

// Together these make the floor's list of 12,000 annotations, the same number as one reply's
// photos and clusters.
constexpr int kPhotos = 10000;
constexpr int kClusters = 2000;

// Stands in for the photos provider: the benchmark pushes replies into the two public subjects
// itself, and both loadPhotos overloads do nothing, so nothing else feeds the view model.
class ReplyProvider final : public core::PhotosProviderLayer {
public:
    int fromYear() const override { return 1826; }
    int toYear() const override { return 2000; }
    rx::Observable<base::Error> error() const override { return m_errors.asObservable(); }
    rx::Observable<QList<core::Photo>> visiblePhotos() const override { return photos.asObservable(); }
    rx::Observable<QList<core::Cluster>> visibleClusters() const override { return clusters.asObservable(); }
    void loadPhotos(double, double, double, double, double) override {}
    void loadPhotos(int, int, double, double, double, double, double) override {}

    rx::BehaviorSubject<QList<core::Photo>> photos{{}};
    rx::BehaviorSubject<QList<core::Cluster>> clusters{{}};

private:
    rx::PublishSubject<base::Error> m_errors;
};

// The current location stays empty and no error is ever emitted.
class NoLocation final : public core::LocationProviderLayer {
public:
    rx::Observable<std::optional<location::Location>> currentLocation() const override { return m_location.asObservable(); }
    rx::Observable<base::Error> error() const override { return m_errors.asObservable(); }

private:
    rx::BehaviorSubject<std::optional<location::Location>> m_location{std::nullopt};
    rx::PublishSubject<base::Error> m_errors;
};

// Every request is dropped and its completion is never called.
class NoSubscriptions final : public core::SubscriptionsLayer {
public:
    void subscribe(const QString&, int, int, double, double, double, double, double, Completion) override {}
    void fetchSubscriptions(ListCompletion) override {}
    void deleteSubscription(const core::Subscription&, ListCompletion) override {}
};

// Nine directions; photo i takes the one at i % 9, so photo 20 faces northEast.
constexpr std::array kDirections{core::ShotDirection::unknown,   core::ShotDirection::north,
                                 core::ShotDirection::northEast, core::ShotDirection::east,
                                 core::ShotDirection::eastSouth, core::ShotDirection::south,
                                 core::ShotDirection::southWest, core::ShotDirection::west,
                                 core::ShotDirection::northWest};

// 10,000 photos over St Petersburg with 99 distinct marker images.
QList<core::Photo> replyPhotos()
{
    QList<core::Photo> photos;
    for (int i = 0; i < kPhotos; ++i) {
        core::Photo photo;
        photo.id = i;
        // A 100 by 100 grid: i = 250 lands at 59.95, 30.24.
        photo.location = {59.9 + (i % 100) * 1e-3, 30.2 + (i / 100) * 2e-3};
        photo.direction = kDirections[size_t(i) % kDirections.size()];
        // Eleven middle years from 1900 to 1970. For i = 20 the middle is 1900 + 2 * 7 = 1914, and
        // i % 3 = 2 widens it to 1912–1916.
        const int middle = 1900 + (i / 9) % 11 * 7;
        photo.yearFrom = middle - i % 3;
        photo.yearTo = middle + i % 3;
        photos << photo;
    }
    return photos;
}

// 2,000 clusters with 500 distinct counts.
QList<core::Cluster> replyClusters()
{
    QList<core::Cluster> clusters;
    for (int i = 0; i < kClusters; ++i)
        clusters << core::Cluster{2 + i % 500, {59.8 + (i % 50) * 4e-3, 30.1 + (i / 50) * 5e-3}};
    return clusters;
}

void MarkerRoadOfOneReply(benchmark::State& state)
{
    // Keeps the settings service away from the user's real standard paths.
    QStandardPaths::setTestModeEnabled(true);
    // Static, so fonts are registered once however many times the benchmark function runs.
    static const bool fonts = ui::Fonts::registerFonts();
    Q_UNUSED(fonts);
    map::MapView view;
    auto provider = std::make_shared<ReplyProvider>();
    auto queue = std::make_shared<dispatch::SerialQueue>(QStringLiteral("bench.markers"), dispatch::QoS::Utility);
    auto settings = std::make_shared<core::SettingsProviderService>();
    app::ExploreMapViewModelImpl::Environment environment;
    // Marker building runs on this queue, which the loop then waits on.
    environment.markerQueue = queue;
    auto viewModel = app::ExploreMapViewModelImpl::create(
        app::MainRouter(), nullptr, provider, std::make_shared<app::MapAnnotationService>(settings, 2.0),
        std::make_shared<NoLocation>(), settings, std::make_shared<NoSubscriptions>(), environment);
    // Photos and clusters get separate managers of the same view; the counter below reads both.
    viewModel->setPhotosAnnotationManager(view.makePointAnnotationManager());
    viewModel->setClustersAnnotationManager(view.makePointAnnotationManager());

    const QList<core::Photo> photos = replyPhotos();
    const QList<core::Cluster> clusters = replyClusters();
    provider->photos.onNext(photos);
    provider->clusters.onNext(clusters); // draws every distinct image once: the cache is warm from here
    // An empty task on a serial queue returns only after everything queued before it has run.
    queue->sync([] {});

    for (auto _ : state) {
        // The photos subject still holds the same reply, so only the clusters are pushed again.
        provider->clusters.onNext(clusters); // one pair of the reply's lists
        queue->sync([] {});
    }
    state.counters["markers"] = double(viewModel->photosAnnotationManager()->snapshot()->annotations.size()
                                       + viewModel->clustersAnnotationManager()->snapshot()->annotations.size());
    // Runs events posted to the main thread during the run before the view and view model are
    // destroyed.
    QCoreApplication::processEvents();
}

void FloorReplaceListOf12000(benchmark::State& state)
{
    QStandardPaths::setTestModeEnabled(true);
    map::MapView view;
    auto manager = view.makePointAnnotationManager();
    auto queue = std::make_shared<dispatch::SerialQueue>(QStringLiteral("bench.floor"), dispatch::QoS::Utility);
    // One 38-pixel image at scale 2 is shared by every annotation.
    const kit::Image image(QImage(38, 38, QImage::Format_ARGB32_Premultiplied), 2);
    std::vector<map::PointAnnotation> prepared(kPhotos + kClusters);
    for (size_t i = 0; i < prepared.size(); ++i) {
        // Unique ids and image names, so no two annotations share an image name.
        prepared[i].id = QString::number(i);
        prepared[i].imageName = QStringLiteral("marker-%1").arg(i);
        // i = 12345 lands at 59.945, 30.446.
        prepared[i].coordinate = {59.9 + double(i % 100) * 1e-3, 30.2 + double(i / 100) * 2e-3};
        prepared[i].image = image;
        prepared[i].tapHandler = [](const map::PointAnnotation&) { return true; };
    }
    // Prefilled, so every timed call replaces a full list of 12,000 rather than filling an empty
    // manager.
    manager->setAnnotations(prepared);

    for (auto _ : state) {
        state.PauseTiming();
        // Copying outside the timed span leaves only the replacement measured.
        auto copy = prepared;
        state.ResumeTiming();
        // Capturing by reference is enough because sync returns only after the task has run and
        // the copy is still alive.
        queue->sync([&] { manager->setAnnotations(std::move(copy)); });
    }
    QCoreApplication::processEvents();
}

// Real time is used because the measured work runs on the queue's thread, not on the main thread
// that the clock would otherwise follow.
const bool paired = interleaved::pair("MarkerRoadOfOneReply", MarkerRoadOfOneReply, "FloorReplaceListOf12000", FloorReplaceListOf12000, 0,
                                      [](benchmark::internal::Benchmark* b) { b->Unit(benchmark::kMillisecond)->UseRealTime(); });

} // namespace
