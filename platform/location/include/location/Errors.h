#pragma once

#include "base/Error.h"

#include <QString>

namespace location {

inline const QString kErrorDomain = QStringLiteral("location");

enum class ErrorCode {
    NotAuthorized = 1,  // the app may not use location services
    SourceUnavailable,  // no position source could be made
    LocationUnknown,    // the source could not find a fix in time
    SourceClosed,       // the source stopped delivering (device gone, log ended with an error)
    Other,
};

// An error of this domain with its readable, translated description.
base::Error makeError(ErrorCode code);

} // namespace location
