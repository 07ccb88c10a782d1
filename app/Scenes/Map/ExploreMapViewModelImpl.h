#pragma once

#include "app/Scenes/Map/AddressGeocoder.h"
#include "app/Scenes/Map/ExploreMapViewModel.h"
#include "app/Scenes/Map/MapAnnotationLayer.h"
#include "app/Scenes/Map/RequestRegion.h"

#include "base/Error.h"
#include "core/LocationProviderLayer.h"
#include "core/PhotosProviderLayer.h"
#include "core/SubscriptionsLayer.h"
#include "dispatch/SerialQueue.h"
#include "reactive/DisposeBag.h"

#include <QDateTime>

#include <functional>
#include <mutex>

namespace app {

// The logic behind the map screen.
// - Each pair of photo and cluster lists becomes new markers on the view model's own serial
//   utility queue (images, fresh identifiers, the hand-over to the managers); nothing of it runs
//   on the main thread.
// - The count of photos on the map for a subscription never overlaps a hand-over: it sees both
//   old or both new lists.
// - Everything the view model hands to a service or a stream holds it weakly.
class ExploreMapViewModelImpl final : public ExploreMapViewModel,
                                      public std::enable_shared_from_this<ExploreMapViewModelImpl> {
    struct Token {};

public:
    enum class Errors {
        // More photos on the map than a subscription may cover.
        tooManyPhotos = 1,
    };

    // What tests replace; left empty, the real thing is used.
    struct Environment {
        // One geocoder per subscription title; by default the geocoding service of the build settings.
        AddressGeocoder::Factory makeGeocoder;
        // The local date and time of a title without an address.
        std::function<QDateTime()> now;
        // Where the markers are made; by default a utility queue of this view model's own.
        std::shared_ptr<dispatch::SerialQueue> markerQueue;
    };

    // The most photos on the map that a subscription may cover.
    static constexpr qint64 kMaxSubscribedPhotos = 500;

    static std::shared_ptr<ExploreMapViewModelImpl> create(MainRouter router,
                                                           std::shared_ptr<map::LocationProvider> mapLocationProvider,
                                                           std::shared_ptr<core::PhotosProviderLayer> photosProviderLayer,
                                                           std::shared_ptr<MapAnnotationLayer> mapAnnotationLayer,
                                                           std::shared_ptr<core::LocationProviderLayer> locationProviderLayer,
                                                           std::shared_ptr<core::SettingsProviderLayer> settingsLayer,
                                                           std::shared_ptr<core::SubscriptionsLayer> subscriptionsLayer,
                                                           Environment environment = {});

    ExploreMapViewModelImpl(Token, MainRouter router, std::shared_ptr<map::LocationProvider> mapLocationProvider,
                            std::shared_ptr<core::PhotosProviderLayer> photosProviderLayer,
                            std::shared_ptr<MapAnnotationLayer> mapAnnotationLayer,
                            std::shared_ptr<core::LocationProviderLayer> locationProviderLayer,
                            std::shared_ptr<core::SettingsProviderLayer> settingsLayer,
                            std::shared_ptr<core::SubscriptionsLayer> subscriptionsLayer, Environment environment);

    // Input
    void visibleAreaChanged(const map::CoordinateBounds& bounds, double zoom) override;
    void yearsChanged(int fromYear, int toYear, const map::CoordinateBounds& bounds, double zoom) override;
    void subscribeToArea(int fromYear, int toYear, const map::CoordinateBounds& bounds, double zoom) override;
    void moveToCurrentLocation() override;

    // Output
    std::shared_ptr<core::SettingsProviderLayer> settingsLayer() const override { return m_settingsLayer; }
    const map::MapInitOptions& mapOptions() const override { return m_mapOptions; }
    std::shared_ptr<map::LocationProvider> mapLocationProvider() const override { return m_mapLocationProvider; }
    const MainRouter& router() const override { return m_router; }
    rx::PublishSubject<QString> error() const override { return m_error; }
    rx::PublishSubject<QString> message() const override { return m_message; }
    rx::BehaviorSubject<std::optional<location::Location>> currentLocation() const override { return m_currentLocation; }
    rx::PublishSubject<map::LatLng> placeLocation() const override { return m_placeLocation; }
    rx::PublishSubject<map::CoordinateBounds> placeBounds() const override { return m_placeBounds; }
    std::shared_ptr<map::PointAnnotationManager> photosAnnotationManager() const override;
    void setPhotosAnnotationManager(std::shared_ptr<map::PointAnnotationManager> manager) override;
    std::shared_ptr<map::PointAnnotationManager> clustersAnnotationManager() const override;
    void setClustersAnnotationManager(std::shared_ptr<map::PointAnnotationManager> manager) override;

    // Place search
    void didAutocomplete(places::AutocompleteResultsController* controller, const places::Place& place) override;
    void didFailAutocomplete(places::AutocompleteResultsController* controller, const base::Error& error) override;

private:
    void bind();
    void replaceMarkers(const QList<core::Photo>& photos, const QList<core::Cluster>& clusters);
    qint64 photosOnMap() const;
    void subscribe(const QString& title, int fromYear, int toYear, const RequestRegion& region, double zoom);

    rx::DisposeBag m_bag;
    std::shared_ptr<MapAnnotationLayer> m_mapAnnotationLayer;
    std::shared_ptr<core::PhotosProviderLayer> m_photosProviderLayer;
    std::shared_ptr<core::LocationProviderLayer> m_locationProviderLayer;
    std::shared_ptr<core::SettingsProviderLayer> m_settingsLayer;
    std::shared_ptr<core::SubscriptionsLayer> m_subscriptionsLayer;
    rx::PublishSubject<std::monostate> m_moveToCurrentLocation;
    // Guards the two managers and every hand-over to them.
    mutable std::mutex m_managersMutex;
    std::shared_ptr<map::PointAnnotationManager> m_photosAnnotationManager;
    std::shared_ptr<map::PointAnnotationManager> m_clustersAnnotationManager;
    std::shared_ptr<map::LocationProvider> m_mapLocationProvider;
    map::MapInitOptions m_mapOptions;
    MainRouter m_router;
    rx::PublishSubject<QString> m_error;
    rx::PublishSubject<QString> m_message;
    rx::BehaviorSubject<std::optional<location::Location>> m_currentLocation{std::nullopt};
    rx::PublishSubject<map::LatLng> m_placeLocation;
    rx::PublishSubject<map::CoordinateBounds> m_placeBounds;
    Environment m_environment;
};

base::Error make(ExploreMapViewModelImpl::Errors code);

} // namespace app
