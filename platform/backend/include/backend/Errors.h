#pragma once

#include "base/Error.h"

#include <QString>

#include <optional>

namespace backend {

inline const QString kAppErrorDomain = QStringLiteral("backend.app");
inline const QString kFirestoreErrorDomain = QStringLiteral("backend.firestore");
inline const QString kFunctionsErrorDomain = QStringLiteral("backend.functions");
inline const QString kMessagingErrorDomain = QStringLiteral("backend.messaging");

// The canonical status codes that the backend's services answer with.
enum class ErrorCode {
    Cancelled = 1,
    Unknown = 2,
    InvalidArgument = 3,
    DeadlineExceeded = 4,
    NotFound = 5,
    AlreadyExists = 6,
    PermissionDenied = 7,
    ResourceExhausted = 8,
    FailedPrecondition = 9,
    Aborted = 10,
    OutOfRange = 11,
    Unimplemented = 12,
    Internal = 13,
    Unavailable = 14,
    DataLoss = 15,
    Unauthenticated = 16,
};

base::Error makeError(const QString& domain, ErrorCode code, QString description = {});

// The code for a status name such as "NOT_FOUND", or nothing for an unknown name.
std::optional<ErrorCode> errorCodeFromStatus(const QString& status);
// The code an HTTP status stands for when a reply names none.
ErrorCode errorCodeFromHttpStatus(int httpStatus);

} // namespace backend
