#pragma once

#include "base/Error.h"
#include "location/Location.h"
#include "reactive/Observable.h"

#include <functional>
#include <memory>
#include <optional>

namespace core {

// Follows the device's location once permission is given.
class LocationProviderLayer {
public:
    using Initializer = std::function<std::shared_ptr<LocationProviderLayer>()>;

    virtual ~LocationProviderLayer() = default;
    // The latest location; replays it. Absent until the first update.
    virtual rx::Observable<std::optional<location::Location>> currentLocation() const = 0;
    // Permission problems; no replay.
    virtual rx::Observable<base::Error> error() const = 0;
};

} // namespace core
