#pragma once

#include "map/LatLng.h"

#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace app {

// Finds the address of a coordinate for a subscription's title. One instance serves one lookup.
class AddressGeocoder {
public:
    // The address lines of the first result, or none when there is no answer or no result
    // (a failure is not told apart from an empty answer).
    using Completion = std::function<void(std::optional<QStringList> firstResultLines)>;
    using Factory = std::function<std::shared_ptr<AddressGeocoder>()>;

    virtual ~AddressGeocoder() = default;

    // Call on the main thread; `completion` runs once, later, on any thread.
    virtual void reverseGeocode(const map::LatLng& coordinate, Completion completion) = 0;
};

} // namespace app
