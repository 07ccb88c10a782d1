#pragma once

#include "base/Result.h"
#include "http/RequestHandle.h"
#include "http/Session.h"
#include "places/Coordinate.h"
#include "places/GeocodedAddress.h"
#include "places/ServiceConfiguration.h"

#include <memory>
#include <optional>

namespace places {

// The geocoding service's classic reverse lookup: GET {base}/maps/api/geocode/json?latlng=&key=.
// That protocol takes the key only as a query item, so the address is never logged and no
// error text carries it. Create and use it on the main thread; the completion runs once, on
// the main thread, after the call returned; destroying the geocoder cancels its calls.
class ReverseGeocoder {
public:
    explicit ReverseGeocoder(ServiceConfiguration configuration);

    // The first address found for `coordinate`, or none when the service knows no address
    // there. Statuses other than OK and ZERO_RESULTS are errors.
    std::shared_ptr<http::RequestHandle> reverseGeocode(const Coordinate& coordinate,
                                                        base::Completion<std::optional<GeocodedAddress>> completion);

private:
    ServiceConfiguration m_configuration;
    http::Session m_session;
};

} // namespace places
