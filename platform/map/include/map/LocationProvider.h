#pragma once

#include "map/Location.h"
#include "reactive/Observable.h"

namespace map {

// Feeds the location puck of a map view. Both streams may emit on any thread; the view
// takes the values over to its own thread.
class LocationProvider {
public:
    virtual ~LocationProvider() = default;

    // The latest position after every change; none when the position is lost.
    virtual rx::Observable<std::optional<Location>> locations() const = 0;
    // The device's heading in degrees clockwise from true north, after every change.
    virtual rx::Observable<double> headings() const = 0;
};

} // namespace map
