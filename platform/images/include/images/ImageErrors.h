#pragma once

#include "base/Error.h"

#include <QString>

namespace images {

inline const QString kErrorDomain = QStringLiteral("images");

enum class ErrorCode {
    BadAddress = 1, // empty or unusable address
    LoadFailed,     // network failure or an HTTP error status
    NotAnImage,     // the reply's bytes are no image format we can read
    TooLarge,       // the bitmap would have more pixels, or the download more bytes, than allowed
};

// An error of this domain with its readable, translated description.
base::Error makeError(ErrorCode code);

} // namespace images
