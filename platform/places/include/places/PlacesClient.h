#pragma once

#include "http/Session.h"
#include "places/PlaceSearch.h"
#include "places/ServiceConfiguration.h"

namespace places {

// The place service's REST protocol (version 1): POST {base}/v1/places:autocomplete and
// GET {base}/v1/places/{placeId}. The key travels in the X-Goog-Api-Key header only.
// Create and use it on the main thread; destroying it cancels its running calls.
class PlacesClient final : public PlaceSearch {
public:
    // The fields asked of a place's details.
    static constexpr char kDetailsFieldMask[] = "id,displayName,formattedAddress,location,viewport";

    explicit PlacesClient(ServiceConfiguration configuration);

    std::shared_ptr<http::RequestHandle> autocomplete(const QString& input, const QString& sessionToken,
                                                      base::Completion<QList<Prediction>> completion) override;
    std::shared_ptr<http::RequestHandle> details(const QString& placeId, const QString& sessionToken,
                                                 base::Completion<Place> completion) override;

private:
    template <class T>
    std::shared_ptr<http::RequestHandle> send(const http::Request& request, base::Completion<T> completion,
                                              base::Result<T> (*read)(const QByteArray&));

    ServiceConfiguration m_configuration;
    http::Session m_session;
};

} // namespace places
