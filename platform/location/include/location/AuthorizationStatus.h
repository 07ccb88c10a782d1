#pragma once

#include <QString>

namespace location {

// Whether the app may use location services. "Authorized" means AuthorizedAlways or
// AuthorizedWhenInUse; Unknown stands for a status value the system does not know.
enum class AuthorizationStatus { NotDetermined, Restricted, Denied, AuthorizedAlways, AuthorizedWhenInUse, Unknown };

bool isAuthorized(AuthorizationStatus status);

// "notDetermined", "restricted", "denied", "authorizedAlways", "authorizedWhenInUse", "unknown".
QString toString(AuthorizationStatus status);

} // namespace location
