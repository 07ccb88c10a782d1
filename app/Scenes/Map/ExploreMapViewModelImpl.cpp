/*
 * Turns the photo archive's and the location service's streams into map markers, camera targets
 * and toast texts for the map screen, and passes the screen's area, year and subscription requests
 * on to the photo and subscription services. create builds the object and only then calls bind.
 * Markers are built on the marker queue and handed to the two annotation managers under
 * m_managersMutex, the same lock the photo count for a subscription takes. A subscription checks
 * that count, then reverse-geocodes the region's centre for a title, asks the subscription
 * service, and reports the outcome on message() or error().
 */
#include "app/Scenes/Map/ExploreMapViewModelImpl.h"

#include "app/Scenes/Map/PlacesAddressGeocoder.h"

#include "core/Config/BuildSettings.h"
#include "places/AutocompleteResultsController.h"
#include "reactive/SerialQueueScheduler.h"
#include "reactive/combineLatest.h"
#include "reactive/compact.h"
#include "reactive/map.h"
#include "reactive/observeOn.h"
#include "reactive/skip.h"
#include "reactive/take.h"
#include "reactive/withLatestFrom.h"

#include <QCoreApplication>
#include <QJsonObject>
#include <QLocale>
#include <QUuid>

namespace app {

namespace {

// Every call gives a new random identifier, so two markers never share an id or an image name,
// even for the same photo in two successive lists.
QString freshIdentifier() { return QUuid::createUuid().toString(QUuid::WithoutBraces); }

QString errorText(const base::Error& error) { return error.localizedDescription(); }

} // namespace

// The switch covers the one code there is; any other value cast to Errors falls through to an
// error with an empty text.
base::Error make(ExploreMapViewModelImpl::Errors code)
{
    switch (code) {
    case ExploreMapViewModelImpl::Errors::tooManyPhotos:
        return {QStringLiteral("app.ExploreMapViewModelImpl"), int(code),
                QCoreApplication::translate("Yestermap",
                                            "There are too many pictures on the map. Try reducing the subscription area")};
    }
    return {QStringLiteral("app.ExploreMapViewModelImpl"), int(code), QString()};
}

std::shared_ptr<ExploreMapViewModelImpl> ExploreMapViewModelImpl::create(
    MainRouter router, std::shared_ptr<map::LocationProvider> mapLocationProvider,
    std::shared_ptr<core::PhotosProviderLayer> photosProviderLayer, std::shared_ptr<MapAnnotationLayer> mapAnnotationLayer,
    std::shared_ptr<core::LocationProviderLayer> locationProviderLayer,
    std::shared_ptr<core::SettingsProviderLayer> settingsLayer,
    std::shared_ptr<core::SubscriptionsLayer> subscriptionsLayer, Environment environment)
{
    auto viewModel = std::make_shared<ExploreMapViewModelImpl>(
        Token{}, std::move(router), std::move(mapLocationProvider), std::move(photosProviderLayer),
        std::move(mapAnnotationLayer), std::move(locationProviderLayer), std::move(settingsLayer),
        std::move(subscriptionsLayer), std::move(environment));
    // bind runs only after make_shared has finished, because weak_from_this is empty until a
    // shared_ptr owns the object; the private Token keeps callers from building an instance any
    // other way.
    viewModel->bind();
    return viewModel;
}

ExploreMapViewModelImpl::ExploreMapViewModelImpl(Token, MainRouter router,
                                                 std::shared_ptr<map::LocationProvider> mapLocationProvider,
                                                 std::shared_ptr<core::PhotosProviderLayer> photosProviderLayer,
                                                 std::shared_ptr<MapAnnotationLayer> mapAnnotationLayer,
                                                 std::shared_ptr<core::LocationProviderLayer> locationProviderLayer,
                                                 std::shared_ptr<core::SettingsProviderLayer> settingsLayer,
                                                 std::shared_ptr<core::SubscriptionsLayer> subscriptionsLayer,
                                                 Environment environment)
    : m_mapAnnotationLayer(std::move(mapAnnotationLayer))
    , m_photosProviderLayer(std::move(photosProviderLayer))
    , m_locationProviderLayer(std::move(locationProviderLayer))
    , m_settingsLayer(std::move(settingsLayer))
    , m_subscriptionsLayer(std::move(subscriptionsLayer))
    , m_mapLocationProvider(std::move(mapLocationProvider))
    , m_router(std::move(router))
    , m_environment(std::move(environment))
{
    m_mapOptions.styleAddress = core::BuildSettings::mapStyleAddress();
    m_mapOptions.userAgent = core::BuildSettings::userAgent().toUtf8();
    // Until the first location fix the map shows central St Petersburg.
    m_mapOptions.camera.center = map::LatLng{59.9386, 30.3141};
    m_mapOptions.camera.zoom = 11;
    // Each empty Environment member is filled in here, so the rest of the class calls
    // makeGeocoder, now and markerQueue without checking them.
    if (!m_environment.makeGeocoder)
        m_environment.makeGeocoder = PlacesAddressGeocoder::factory();
    if (!m_environment.now)
        m_environment.now = [] { return QDateTime::currentDateTime(); };
    if (!m_environment.markerQueue)
        m_environment.markerQueue =
            std::make_shared<dispatch::SerialQueue>(QStringLiteral("yestermap.map-markers"), dispatch::QoS::Utility);
}

void ExploreMapViewModelImpl::bind()
{
    const std::weak_ptr<ExploreMapViewModelImpl> weakSelf = weak_from_this();
    // Texts that arrive after the view model is gone are dropped rather than published.
    const auto publishError = [weakSelf](const QString& text) {
        if (auto self = weakSelf.lock())
            self->m_error.onNext(text);
    };

    // The device's first fix centres the map once.
    (m_locationProviderLayer->currentLocation() | rx::compact() | rx::first())
        .subscribe(
            [weakSelf](const location::Location& location) {
                if (auto self = weakSelf.lock())
                    self->m_currentLocation.onNext(location);
            },
            m_bag);

    (rx::combineLatest(m_photosProviderLayer->visiblePhotos(), m_photosProviderLayer->visibleClusters())
     | rx::observeOn(std::make_shared<rx::SerialQueueScheduler>(m_environment.markerQueue)))
        .subscribe(
            [weakSelf](const std::pair<QList<core::Photo>, QList<core::Cluster>>& lists) {
                // combineLatest emits once both lists have arrived, and again on every change of
                // either; observeOn moves each pair onto the marker queue, so the marker work
                // never runs on the caller's thread.
                if (auto self = weakSelf.lock())
                    self->replaceMarkers(lists.first, lists.second);
            },
            m_bag);

    // The first archive failure of the view model's life is not shown.
    (m_photosProviderLayer->error() | rx::skip(1) | rx::map(errorText)).subscribe(publishError, m_bag);

    (m_moveToCurrentLocation.asObservable() | rx::withLatestFrom(m_locationProviderLayer->currentLocation()))
        .subscribe(
            [weakSelf](const std::pair<std::monostate, std::optional<location::Location>>& tap) {
                // withLatestFrom pairs each request with the service's latest location, which is
                // published unchanged, nullopt included; a request before any location exists
                // emits nothing.
                if (auto self = weakSelf.lock())
                    self->m_currentLocation.onNext(tap.second);
            },
            m_bag);

    (m_locationProviderLayer->error() | rx::map(errorText)).subscribe(publishError, m_bag);
}

// Builds a whole new marker list for photos and for clusters and replaces each manager's markers;
// nothing is reused from the previous lists.
void ExploreMapViewModelImpl::replaceMarkers(const QList<core::Photo>& photos, const QList<core::Cluster>& clusters)
{
    const std::weak_ptr<ExploreMapViewModelImpl> weakSelf = weak_from_this();

    std::vector<map::PointAnnotation> photoMarkers;
    photoMarkers.reserve(photos.size());
    for (const core::Photo& photo : photos) {
        map::PointAnnotation& marker = photoMarkers.emplace_back();
        marker.id = freshIdentifier();
        marker.coordinate = {photo.location.latitude, photo.location.longitude};
        marker.image = m_mapAnnotationLayer->photoMarkerImage(photo);
        marker.imageName = freshIdentifier();
        // The handler holds the photo and the whole list by value, so a tap opens the gallery on
        // that photo among the list it came with, even after newer lists replace these markers.
        marker.tapHandler = [weakSelf, photo, photos](const map::PointAnnotation&) {
            if (auto self = weakSelf.lock())
                self->m_router.trigger(route::Gallery{photo, photos, true}, true);
            return true;
        };
    }

    std::vector<map::PointAnnotation> clusterMarkers;
    clusterMarkers.reserve(clusters.size());
    for (const core::Cluster& cluster : clusters) {
        map::PointAnnotation& marker = clusterMarkers.emplace_back();
        marker.id = freshIdentifier();
        marker.coordinate = {cluster.location.latitude, cluster.location.longitude};
        marker.image = m_mapAnnotationLayer->clusterMarkerImage(cluster);
        marker.imageName = freshIdentifier();
        // photosOnMap reads this count back; it is stored as a double because JSON numbers are
        // doubles.
        marker.customData = QJsonObject{{QStringLiteral("count"), double(cluster.count)}};
        // Tapping a cluster does nothing apart from returning true.
        marker.tapHandler = [](const map::PointAnnotation&) { return true; };
    }

    // Both lists change under one lock, so a count sees both old or both new lists.
    std::lock_guard lock(m_managersMutex);
    // A manager stays null until the screen sets it, and the markers made for it are thrown away
    // until then.
    if (m_photosAnnotationManager)
        m_photosAnnotationManager->setAnnotations(std::move(photoMarkers));
    if (m_clustersAnnotationManager)
        m_clustersAnnotationManager->setAnnotations(std::move(clusterMarkers));
}

// Adds one per photo marker and each cluster's stored count: 12 photo markers and clusters of 153
// and 40 give 205. A cluster marker without a count adds 0.
qint64 ExploreMapViewModelImpl::photosOnMap() const
{
    std::lock_guard lock(m_managersMutex);
    qint64 count = 0;
    if (m_photosAnnotationManager)
        count += qint64(m_photosAnnotationManager->snapshot()->annotations.size());
    if (m_clustersAnnotationManager) {
        for (const map::PointAnnotation& marker : m_clustersAnnotationManager->snapshot()->annotations)
            count += qint64(marker.customData.value(QStringLiteral("count")).toDouble());
    }
    return count;
}

void ExploreMapViewModelImpl::visibleAreaChanged(const map::CoordinateBounds& bounds, double zoom)
{
    const RequestRegion region = RequestRegion::around(bounds);
    // The region reaches the photo service as its north-east corner followed by its south-west
    // corner, then the zoom.
    m_photosProviderLayer->loadPhotos(region.maxLat, region.maxLng, region.minLat, region.minLng, zoom);
}

void ExploreMapViewModelImpl::yearsChanged(int fromYear, int toYear, const map::CoordinateBounds& bounds, double zoom)
{
    const RequestRegion region = RequestRegion::around(bounds);
    m_photosProviderLayer->loadPhotos(fromYear, toYear, region.maxLat, region.maxLng, region.minLat, region.minLng,
                                      zoom);
}

void ExploreMapViewModelImpl::subscribeToArea(int fromYear, int toYear, const map::CoordinateBounds& bounds,
                                              double zoom)
{
    // Strictly more than the limit is refused: 500 photos may be subscribed to, 501 may not.
    // Nothing is geocoded or sent in that case.
    if (photosOnMap() > kMaxSubscribedPhotos) {
        m_error.onNext(make(Errors::tooManyPhotos).localizedDescription());
        return;
    }
    const RequestRegion region = RequestRegion::around(bounds);
    const std::weak_ptr<ExploreMapViewModelImpl> weakSelf = weak_from_this();
    // A new geocoder is made for each subscription; its callback holds the view model only weakly,
    // so a view model that is gone by then subscribes to nothing.
    m_environment.makeGeocoder()->reverseGeocode(
        region.centre(), [weakSelf, fromYear, toYear, region, zoom](const std::optional<QStringList>& lines) {
            auto self = weakSelf.lock();
            if (!self)
                return;
            // Address lines are joined with commas; without an address, the title is the current
            // local time as day, month, year, hours and minutes. An empty list still counts as an
            // address and gives an empty title.
            const QString title = lines ? lines->join(QStringLiteral(", "))
                                        : QLocale::system().toString(self->m_environment.now(),
                                                                     QStringLiteral("dd.MM.yyyy HH:mm"));
            self->subscribe(title, fromYear, toYear, region, zoom);
        });
}

void ExploreMapViewModelImpl::subscribe(const QString& title, int fromYear, int toYear, const RequestRegion& region,
                                        double zoom)
{
    const std::weak_ptr<ExploreMapViewModelImpl> weakSelf = weak_from_this();
    m_subscriptionsLayer->subscribe(
        title, fromYear, toYear, region.maxLat, region.maxLng, region.minLat, region.minLng, zoom,
        [weakSelf](const base::Result<void>& result) {
            auto self = weakSelf.lock();
            if (!self)
                return;
            // Success goes to message() and failure to error(), never both; nothing is reported
            // once the view model is gone.
            if (result)
                self->m_message.onNext(QCoreApplication::translate(
                    "Yestermap", "You have successfully subscribed to updates on this location"));
            else
                self->m_error.onNext(result.error().localizedDescription());
        });
}

// Only signals the request; the stream set up in bind pairs it with the latest location.
void ExploreMapViewModelImpl::moveToCurrentLocation() { m_moveToCurrentLocation.onNext(std::monostate()); }

std::shared_ptr<map::PointAnnotationManager> ExploreMapViewModelImpl::photosAnnotationManager() const
{
    std::lock_guard lock(m_managersMutex);
    return m_photosAnnotationManager;
}

// Setting a manager takes the same lock as replaceMarkers and photosOnMap, so a swap never lands
// in the middle of a hand-over or a count.
void ExploreMapViewModelImpl::setPhotosAnnotationManager(std::shared_ptr<map::PointAnnotationManager> manager)
{
    std::lock_guard lock(m_managersMutex);
    m_photosAnnotationManager = std::move(manager);
}

std::shared_ptr<map::PointAnnotationManager> ExploreMapViewModelImpl::clustersAnnotationManager() const
{
    std::lock_guard lock(m_managersMutex);
    return m_clustersAnnotationManager;
}

void ExploreMapViewModelImpl::setClustersAnnotationManager(std::shared_ptr<map::PointAnnotationManager> manager)
{
    std::lock_guard lock(m_managersMutex);
    m_clustersAnnotationManager = std::move(manager);
}

void ExploreMapViewModelImpl::didAutocomplete(places::AutocompleteResultsController* controller,
                                              const places::Place& place)
{
    if (place.viewport) {
        map::CoordinateBounds bounds{{place.viewport->low.latitude, place.viewport->low.longitude},
                                     {place.viewport->high.latitude, place.viewport->high.longitude}};
        // The map's bounds run east past 180 degrees where a viewport wraps around.
        if (place.viewport->crossesAntimeridian())
            bounds.northeast.longitude += 360;
        // A viewport from 170 to -170 degrees longitude becomes bounds from 170 to 190.
        m_placeBounds.onNext(bounds);
    } else {
        // Without a viewport only the point is published, so the screen moves its centre there
        // without fitting an area.
        m_placeLocation.onNext({place.coordinate.latitude, place.coordinate.longitude});
    }
    // The controller is dismissed only when one is passed; the camera request has already been
    // published either way.
    if (controller)
        controller->dismiss(true);
}

void ExploreMapViewModelImpl::didFailAutocomplete(places::AutocompleteResultsController*, const base::Error& error)
{
    // A failed search only reports its text; unlike a success, it leaves the controller open.
    m_error.onNext(error.localizedDescription());
}

} // namespace app
