#pragma once

#include "base/Result.h"
#include "places/GeocodedAddress.h"
#include "places/Place.h"
#include "places/Prediction.h"

#include <QByteArray>
#include <QList>

#include <optional>

namespace places {

// Readers of the services' JSON replies. Anything that is not the shape the protocol
// describes gives Errors::invalidReply; they never throw and never read past their input.

// An autocomplete reply: `suggestions[].placePrediction`. An empty object means no
// suggestions; suggestions of other kinds (query predictions) are skipped. At most
// kMaximumPredictions are kept.
inline constexpr int kMaximumPredictions = 20;
base::Result<QList<Prediction>> readPredictions(const QByteArray& data);

// A place-details reply: `location` is required, `viewport` optional.
base::Result<Place> readPlace(const QByteArray& data);

// The body of a reply with an error status, the place service's envelope
// `{"error":{"code","message","status"}}` or anything else: Errors::serviceFailure, with the
// message when there is one.
base::Error readServiceError(const QByteArray& data);

// A reverse-geocoding reply: the first result's address for "OK", none for "OK" without
// results and for "ZERO_RESULTS"; any other status is Errors::serviceFailure with the
// reply's `error_message` when there is one.
base::Result<std::optional<GeocodedAddress>> readGeocoding(const QByteArray& data);

// The parts of a formatted address, split at its commas, trimmed, empty parts left out.
QStringList addressLines(const QString& formattedAddress);

} // namespace places
