#pragma once

#include "location/Location.h"
#include "map/MapInitOptions.h"
#include "map/PointAnnotationManager.h"
#include "reactive/BehaviorSubject.h"
#include "reactive/PublishSubject.h"

#include <QString>

#include <memory>

namespace app {

// What the photo-location sheet asks of its view model, on the main thread.
class PhotoLocationViewModelInput {
public:
    virtual ~PhotoLocationViewModelInput() = default;

    // Keeps `manager` and fills it with the sheet's markers: the sheet's photo first, in its
    // year colour, then the other photos of the list in grey.
    virtual void loadMarkers(std::shared_ptr<map::PointAnnotationManager> manager) = 0;
};

// What the photo-location sheet reads of its view model.
class PhotoLocationViewModelOutput {
public:
    virtual ~PhotoLocationViewModelOutput() = default;

    // Failure texts; the sheet has none so far.
    virtual rx::PublishSubject<QString> error() const = 0;
    // The map style of the app's maps and no initial camera.
    virtual const map::MapInitOptions& mapOptions() const = 0;
    // Where the sheet's photo was taken; replays its one value.
    virtual rx::BehaviorSubject<location::Location> location() const = 0;
};

// The photo-location sheet's view model.
class PhotoLocationViewModel : public PhotoLocationViewModelInput, public PhotoLocationViewModelOutput {
public:
    PhotoLocationViewModelInput& input() { return *this; }
    PhotoLocationViewModelOutput& output() { return *this; }
};

} // namespace app
