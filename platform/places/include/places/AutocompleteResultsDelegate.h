#pragma once

#include "base/Error.h"
#include "places/Place.h"

namespace places {

class AutocompleteResultsController;

// Told what came of a search in an AutocompleteResultsController, on the main thread.
class AutocompleteResultsDelegate {
public:
    virtual ~AutocompleteResultsDelegate() = default;

    // The user picked a prediction and its details arrived.
    virtual void didAutocomplete(AutocompleteResultsController* controller, const Place& place) = 0;

    // Predictions or a picked place's details could not be had. The search stays open.
    virtual void didFailAutocomplete(AutocompleteResultsController* controller, const base::Error& error) = 0;
};

} // namespace places
