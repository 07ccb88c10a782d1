#pragma once

#include "base/Error.h"
#include "location/Location.h"

#include <QList>

namespace location {

// One event of a location watch: new locations (oldest first), a failure, or the
// updates being paused or resumed.
struct LocationUpdate {
    enum class Kind { Locations, Failure, Paused, Resumed };

    Kind kind = Kind::Locations;
    QList<Location> locations;
    base::Error error;

    static LocationUpdate fromLocations(QList<Location> locations) { return {Kind::Locations, std::move(locations), {}}; }
    static LocationUpdate failure(base::Error error) { return {Kind::Failure, {}, std::move(error)}; }
    static LocationUpdate paused() { return {Kind::Paused, {}, {}}; }
    static LocationUpdate resumed() { return {Kind::Resumed, {}, {}}; }

    friend bool operator==(const LocationUpdate&, const LocationUpdate&) = default;
};

} // namespace location
