/*
 * Maps the backend's status names and HTTP statuses onto ErrorCode, and builds the errors the
 * clients report. makeError supplies a translated fallback text by code when no description is
 * given. errorCodeFromStatus looks names up in a fixed table, and errorCodeFromHttpStatus covers
 * replies that name no status.
 */
#include "backend/Errors.h"

#include <QCoreApplication>

#include <array>
#include <utility>

namespace backend {

namespace {

// The 16 entries pair each ErrorCode with its upper-case status name. Matching is exact, so
// "not_found" or " NOT_FOUND" finds nothing.
constexpr std::array<std::pair<const char*, ErrorCode>, 16> kStatuses{{
    {"CANCELLED", ErrorCode::Cancelled},
    {"UNKNOWN", ErrorCode::Unknown},
    {"INVALID_ARGUMENT", ErrorCode::InvalidArgument},
    {"DEADLINE_EXCEEDED", ErrorCode::DeadlineExceeded},
    {"NOT_FOUND", ErrorCode::NotFound},
    {"ALREADY_EXISTS", ErrorCode::AlreadyExists},
    {"PERMISSION_DENIED", ErrorCode::PermissionDenied},
    {"RESOURCE_EXHAUSTED", ErrorCode::ResourceExhausted},
    {"FAILED_PRECONDITION", ErrorCode::FailedPrecondition},
    {"ABORTED", ErrorCode::Aborted},
    {"OUT_OF_RANGE", ErrorCode::OutOfRange},
    {"UNIMPLEMENTED", ErrorCode::Unimplemented},
    {"INTERNAL", ErrorCode::Internal},
    {"UNAVAILABLE", ErrorCode::Unavailable},
    {"DATA_LOSS", ErrorCode::DataLoss},
    {"UNAUTHENTICATED", ErrorCode::Unauthenticated},
}};

// Related codes share one user-facing text. Codes not listed here, such as Aborted, Internal or
// Unknown, get the generic text.
QString defaultDescription(ErrorCode code)
{
    switch (code) {
    case ErrorCode::Cancelled:
        return QCoreApplication::translate("backend", "The operation was cancelled");
    case ErrorCode::NotFound:
        return QCoreApplication::translate("backend", "The requested resource was not found");
    case ErrorCode::PermissionDenied:
    case ErrorCode::Unauthenticated:
        return QCoreApplication::translate("backend", "The server refused the request");
    case ErrorCode::Unavailable:
    case ErrorCode::DeadlineExceeded:
        return QCoreApplication::translate("backend", "The server is unavailable. Try again later");
    case ErrorCode::InvalidArgument:
    case ErrorCode::FailedPrecondition:
    case ErrorCode::OutOfRange:
        return QCoreApplication::translate("backend", "The server could not accept the request");
    default:
        return QCoreApplication::translate("backend", "The server answered with an error");
    }
}

} // namespace

base::Error makeError(const QString& domain, ErrorCode code, QString description)
{
    // Only an empty description is replaced, so a server's message is kept as it came.
    if (description.isEmpty())
        description = defaultDescription(code);
    return base::Error(domain, int(code), std::move(description));
}

std::optional<ErrorCode> errorCodeFromStatus(const QString& status)
{
    for (const auto& [name, code] : kStatuses) {
        if (status == QLatin1String(name))
            return code;
    }
    return std::nullopt;
}

ErrorCode errorCodeFromHttpStatus(int httpStatus)
{
    // A 409 maps to Aborted, not AlreadyExists. Statuses not listed split at 500: for example, 502
    // gives Internal, while 418 or 302 gives Unknown.
    switch (httpStatus) {
    case 400:
        return ErrorCode::InvalidArgument;
    case 401:
        return ErrorCode::Unauthenticated;
    case 403:
        return ErrorCode::PermissionDenied;
    case 404:
        return ErrorCode::NotFound;
    case 409:
        return ErrorCode::Aborted;
    case 429:
        return ErrorCode::ResourceExhausted;
    case 499:
        return ErrorCode::Cancelled;
    case 501:
        return ErrorCode::Unimplemented;
    case 503:
        return ErrorCode::Unavailable;
    case 504:
        return ErrorCode::DeadlineExceeded;
    default:
        return httpStatus >= 500 ? ErrorCode::Internal : ErrorCode::Unknown;
    }
}

} // namespace backend
