/*
 * Maps each http error code to a translated, readable message and wraps it in a base::Error of the
 * http domain. isCancelled recognises a cancellation by that domain together with the Cancelled
 * code.
 */
#include "http/Errors.h"

#include <QCoreApplication>

namespace http {

namespace {

QString describe(ErrorCode code)
{
    switch (code) {
    case ErrorCode::Cancelled:
        return QCoreApplication::translate("http", "The request was cancelled.");
    case ErrorCode::TimedOut:
        return QCoreApplication::translate("http", "The request timed out.");
    case ErrorCode::CannotConnect:
        return QCoreApplication::translate("http", "Could not connect to the server.");
    case ErrorCode::HostNotFound:
        return QCoreApplication::translate("http", "A server with the specified hostname could not be found.");
    case ErrorCode::ConnectionLost:
        return QCoreApplication::translate("http", "The network connection was lost.");
    case ErrorCode::BadURL:
        return QCoreApplication::translate("http", "The address of the request is not valid.");
    case ErrorCode::RedirectRefused:
        return QCoreApplication::translate("http", "The server redirected the request to another address.");
    case ErrorCode::ReplyTooLarge:
        return QCoreApplication::translate("http", "The server's reply is too large.");
    case ErrorCode::SecureConnectionRequired:
        return QCoreApplication::translate("http", "A secure connection is required for this address.");
    case ErrorCode::Other:
        // Other, and any value not listed above, falls out of the switch to the general message
        // below.
        break;
    }
    return QCoreApplication::translate("http", "The request could not be completed.");
}

} // namespace

base::Error makeError(ErrorCode code)
{
    // The code is kept as its int value, which is what isCancelled compares against.
    return base::Error(kErrorDomain, static_cast<int>(code), describe(code));
}

bool isCancelled(const base::Error& error)
{
    return error.is(kErrorDomain, static_cast<int>(ErrorCode::Cancelled));
}

} // namespace http
