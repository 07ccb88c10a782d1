#pragma once

#include "app/MainRoute.h"

#include "core/SettingsProviderLayer.h"
#include "location/Location.h"
#include "map/CoordinateBounds.h"
#include "map/LatLng.h"
#include "map/LocationProvider.h"
#include "map/MapInitOptions.h"
#include "map/PointAnnotationManager.h"
#include "places/AutocompleteResultsDelegate.h"
#include "reactive/BehaviorSubject.h"
#include "reactive/PublishSubject.h"

#include <QString>

#include <memory>
#include <optional>

namespace app {

// What the map screen asks of its view model, on the main thread. `zoom` is the request zoom
// (the map's zoom plus 1.5), passed on unchanged.
class ExploreMapViewModelInput {
public:
    virtual ~ExploreMapViewModelInput() = default;

    // Requests the photos around the visible area with the years last given.
    virtual void visibleAreaChanged(const map::CoordinateBounds& bounds, double zoom) = 0;
    // Requests the photos around the visible area with these years, kept for later requests.
    virtual void yearsChanged(int fromYear, int toYear, const map::CoordinateBounds& bounds, double zoom) = 0;
    // Subscribes to new photos around the visible area, unless the map shows more than 500 photos.
    virtual void subscribeToArea(int fromYear, int toYear, const map::CoordinateBounds& bounds, double zoom) = 0;
    // Publishes the device's latest location (or none) on currentLocation().
    virtual void moveToCurrentLocation() = 0;
};

// What the map screen reads of its view model. The streams may emit on any thread.
class ExploreMapViewModelOutput {
public:
    virtual ~ExploreMapViewModelOutput() = default;

    virtual std::shared_ptr<core::SettingsProviderLayer> settingsLayer() const = 0;
    virtual const map::MapInitOptions& mapOptions() const = 0;
    virtual std::shared_ptr<map::LocationProvider> mapLocationProvider() const = 0;
    virtual const MainRouter& router() const = 0;

    // Failure texts; the screen publishes its own failures here too.
    virtual rx::PublishSubject<QString> error() const = 0;
    // Success texts.
    virtual rx::PublishSubject<QString> message() const = 0;
    // Where the camera is to move; starts absent.
    virtual rx::BehaviorSubject<std::optional<location::Location>> currentLocation() const = 0;
    // A picked place without a viewport: centre the camera on it.
    virtual rx::PublishSubject<map::LatLng> placeLocation() const = 0;
    // A picked place's viewport: fit the camera to it.
    virtual rx::PublishSubject<map::CoordinateBounds> placeBounds() const = 0;

    // The managers of the photo and the cluster markers, set by the screen once its map exists.
    virtual std::shared_ptr<map::PointAnnotationManager> photosAnnotationManager() const = 0;
    virtual void setPhotosAnnotationManager(std::shared_ptr<map::PointAnnotationManager> manager) = 0;
    virtual std::shared_ptr<map::PointAnnotationManager> clustersAnnotationManager() const = 0;
    virtual void setClustersAnnotationManager(std::shared_ptr<map::PointAnnotationManager> manager) = 0;
};

// The map screen's view model; it also takes the results of the place search the screen presents.
class ExploreMapViewModel : public ExploreMapViewModelInput,
                            public ExploreMapViewModelOutput,
                            public places::AutocompleteResultsDelegate {};

} // namespace app
