/*
 * Reverse geocoding through the places service: factory() builds geocoders from the build
 * settings, and each reverseGeocode call makes its own client from that configuration and hands
 * the completion the answer's address lines, or none.
 */
#include "app/Scenes/Map/PlacesAddressGeocoder.h"

#include "core/Config/BuildSettings.h"
#include "dispatch/MainQueue.h"
#include "places/ReverseGeocoder.h"

#include <QUrl>

namespace app {

PlacesAddressGeocoder::PlacesAddressGeocoder(places::ServiceConfiguration configuration)
    : m_configuration(std::move(configuration))
{
}

AddressGeocoder::Factory PlacesAddressGeocoder::factory()
{
    // Each call of the returned factory reads the build settings again and makes a new geocoder.
    return [] {
        places::ServiceConfiguration configuration;
        configuration.baseAddress = QUrl(core::BuildSettings::geocoderBaseAddress());
        configuration.apiKey = core::BuildSettings::mapsApiKey();
        return std::make_shared<PlacesAddressGeocoder>(std::move(configuration));
    };
}

void PlacesAddressGeocoder::reverseGeocode(const map::LatLng& coordinate, Completion completion)
{
    // Destroying the client cancels its call, so the client lives until its completion ran and
    // is released on a later turn, outside its own call.
    auto client = std::make_shared<places::ReverseGeocoder>(m_configuration);
    auto keepAlive = std::make_shared<std::shared_ptr<places::ReverseGeocoder>>(client);
    client->reverseGeocode({coordinate.latitude, coordinate.longitude},
                           [keepAlive, completion = std::move(completion)](
                               const base::Result<std::optional<places::GeocodedAddress>>& result) {
                               // An error and an answer with no address both reach the completion
                               // as no lines.
                               std::optional<QStringList> lines;
                               if (result && *result)
                                   lines = (*result)->lines;
                               completion(std::move(lines));
                               // Moving the client out of the shared holder breaks the cycle
                               // through this lambda; the empty main-queue task then drops the
                               // last reference after this callback has returned.
                               dispatch::MainQueue::async([client = std::move(*keepAlive)] {});
                           });
}

} // namespace app
