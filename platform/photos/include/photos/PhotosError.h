#pragma once

#include "base/Error.h"

#include <QString>

namespace photos {

enum class ErrorCode {
    accessDenied = 1,  // the library may not be changed
    albumNotFound,     // the album's folder or index is gone
    damagedAlbum,      // the album's index cannot be read
    invalidImage,      // the image has no pixels or cannot be encoded
    cannotWrite,       // a file of the library could not be written
};

// The domain of every error of the photo library: "photos".
QString errorDomain();

base::Error makeError(ErrorCode code);

} // namespace photos
