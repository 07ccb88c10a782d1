/*
 * Builds location-domain errors whose integer code is the ErrorCode value and whose message is
 * translated in the "location" context.
 */
#include "location/Errors.h"

#include <QCoreApplication>

namespace location {

namespace {

QString describe(ErrorCode code)
{
    switch (code) {
    case ErrorCode::NotAuthorized:
        return QCoreApplication::translate("location", "The app is not allowed to use location services.");
    case ErrorCode::SourceUnavailable:
        return QCoreApplication::translate("location", "No location source is available.");
    case ErrorCode::LocationUnknown:
        return QCoreApplication::translate("location", "The current location could not be determined.");
    case ErrorCode::SourceClosed:
        return QCoreApplication::translate("location", "The location source stopped delivering locations.");
    case ErrorCode::Other:
        // Other, and any value outside the enumerators, gets the generic failure message.
        break;
    }
    return QCoreApplication::translate("location", "The location request failed.");
}

} // namespace

base::Error makeError(ErrorCode code)
{
    // NotAuthorized becomes code 1, since the enum starts there.
    return base::Error(kErrorDomain, static_cast<int>(code), describe(code));
}

} // namespace location
