#pragma once

#include "base/Result.h"
#include "http/RequestHandle.h"
#include "places/Place.h"
#include "places/Prediction.h"

#include <QList>
#include <QString>

#include <memory>

namespace places {

// The place service's two calls. Used on the main thread; each completion runs once, on the
// main thread, after the call returned. Cancelling through the handle ends the call with the
// HTTP client's Cancelled error.
class PlaceSearch {
public:
    virtual ~PlaceSearch() = default;

    // Predictions for `input` within the search session `sessionToken` (empty: none).
    virtual std::shared_ptr<http::RequestHandle> autocomplete(const QString& input, const QString& sessionToken,
                                                              base::Completion<QList<Prediction>> completion) = 0;

    // The details of `placeId`; the call with a session token ends that session.
    virtual std::shared_ptr<http::RequestHandle> details(const QString& placeId, const QString& sessionToken,
                                                         base::Completion<Place> completion) = 0;
};

} // namespace places
