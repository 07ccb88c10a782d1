#pragma once

#include "base/Error.h"

#include <QString>

namespace places {

// Failures of the place service and the geocoder. Transfer failures (no connection, time-out,
// cancellation, a reply over the size limit) keep the HTTP client's own errors.
struct Errors {
    static inline const QString kDomain = QStringLiteral("places");
    enum Code {
        invalidRequest = 1, // the request could not be made from what was given
        invalidReply,       // the reply is not what the protocol describes
        serviceFailure,     // the service answered with an error
    };
    // `serviceMessage`, the service's own explanation, becomes the text when given.
    static base::Error make(Code code, const QString& serviceMessage = {});
};

} // namespace places
