#pragma once

#include <QDateTime>

namespace rating {

// What the prompt has counted and what the user answered; kept in the user's settings.
struct Usage {
    QDateTime firstUse;          // invalid before the first report
    int uses = 0;
    int significantUses = 0;
    QDateTime reminderRequested; // when the user last chose "later"; invalid when never
    bool declined = false;       // "no thanks": never ask again
    bool rated = false;          // "rate": never ask again

    friend bool operator==(const Usage&, const Usage&) = default;
};

} // namespace rating
