#pragma once

#include "base/Error.h"

#include <QString>

namespace http {

inline const QString kErrorDomain = QStringLiteral("http");

enum class ErrorCode {
    Cancelled = 1,
    TimedOut,
    CannotConnect,
    HostNotFound,
    ConnectionLost,
    BadURL,
    Other,
    // The server redirected to an address the session's redirect policy does not allow.
    RedirectRefused,
    // The reply body is larger than the session's maximumReplySize.
    ReplyTooLarge,
    // The address (or a redirect) is neither https nor on the loopback interface.
    SecureConnectionRequired,
};

// An error of this domain with its readable, translated description.
base::Error makeError(ErrorCode code);

// True for the error a request receives when it was cancelled through its handle.
bool isCancelled(const base::Error& error);

} // namespace http
