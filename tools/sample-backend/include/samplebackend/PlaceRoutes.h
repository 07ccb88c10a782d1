#pragma once

#include "samplebackend/Server.h"

#include <QString>

namespace samplebackend {

struct PlaceRouteOptions {
    // When set, the key that the place search (header X-Goog-Api-Key) and the geocoder (query
    // item "key") want; when empty, any non-empty key is accepted. A missing key is refused.
    QString apiKey;
};

// The place service's autocomplete and details (POST /v1/places:autocomplete,
// GET /v1/places/<id>) and the classic reverse geocoder (GET /maps/api/geocode/json), over
// a small built-in gazetteer (Gazetteer).
void registerPlaceRoutes(Server& server, PlaceRouteOptions options);

} // namespace samplebackend
