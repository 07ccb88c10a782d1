#pragma once

#include <QString>

namespace places {

// A fresh token for one search session: a random (version 4) UUID as 36 characters of
// lower-case hex digits and "-", which the service's alphabet for tokens allows.
QString makeSessionToken();

} // namespace places
