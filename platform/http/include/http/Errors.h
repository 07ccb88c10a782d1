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
};

// An error of this domain with its readable, translated description.
base::Error makeError(ErrorCode code);

// True for the error a request receives when it was cancelled through its handle.
bool isCancelled(const base::Error& error);

} // namespace http
