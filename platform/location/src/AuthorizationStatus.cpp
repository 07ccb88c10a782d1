/*
 * Answers whether a status grants location use and gives each status its fixed text name.
 */
#include "location/AuthorizationStatus.h"

namespace location {

bool isAuthorized(AuthorizationStatus status)
{
    // Only the two authorized statuses count; NotDetermined and Unknown do not.
    return status == AuthorizationStatus::AuthorizedAlways || status == AuthorizationStatus::AuthorizedWhenInUse;
}

QString toString(AuthorizationStatus status)
{
    switch (status) {
    case AuthorizationStatus::NotDetermined:
        return QStringLiteral("notDetermined");
    case AuthorizationStatus::Restricted:
        return QStringLiteral("restricted");
    case AuthorizationStatus::Denied:
        return QStringLiteral("denied");
    case AuthorizationStatus::AuthorizedAlways:
        return QStringLiteral("authorizedAlways");
    case AuthorizationStatus::AuthorizedWhenInUse:
        return QStringLiteral("authorizedWhenInUse");
    // Unknown, and any value outside the enumerators, falls through to the shared "unknown" after
    // the switch.
    case AuthorizationStatus::Unknown:
        break;
    }
    return QStringLiteral("unknown");
}

} // namespace location
