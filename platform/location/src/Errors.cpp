#include "location/Errors.h"

#include <QCoreApplication>

namespace location {

namespace {

QString describe(ErrorCode code)
{
    switch (code) {
    case ErrorCode::NotAuthorized:
        return QCoreApplication::translate("Yestermap", "The app is not allowed to use location services.");
    case ErrorCode::SourceUnavailable:
        return QCoreApplication::translate("Yestermap", "No location source is available.");
    case ErrorCode::LocationUnknown:
        return QCoreApplication::translate("Yestermap", "The current location could not be determined.");
    case ErrorCode::SourceClosed:
        return QCoreApplication::translate("Yestermap", "The location source stopped delivering locations.");
    case ErrorCode::Other:
        break;
    }
    return QCoreApplication::translate("Yestermap", "The location request failed.");
}

} // namespace

base::Error makeError(ErrorCode code)
{
    return base::Error(kErrorDomain, static_cast<int>(code), describe(code));
}

} // namespace location
