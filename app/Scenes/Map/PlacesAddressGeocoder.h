#pragma once

#include "app/Scenes/Map/AddressGeocoder.h"

#include "places/ServiceConfiguration.h"

namespace app {

// The geocoding service's reverse lookup. The lookup keeps itself alive until its answer came.
class PlacesAddressGeocoder final : public AddressGeocoder {
public:
    explicit PlacesAddressGeocoder(places::ServiceConfiguration configuration);

    // Geocoders addressed by the build settings (service address and key).
    static Factory factory();

    void reverseGeocode(const map::LatLng& coordinate, Completion completion) override;

private:
    places::ServiceConfiguration m_configuration;
};

} // namespace app
