#pragma once

#include "photos/Asset.h"

#include <QString>

namespace photos::detail {

// Writes the GPS position and the original date (with its UTC offset) into the EXIF data of
// the JPEG file at `path`; false when the file cannot be changed.
bool writeMetadata(const QString& path, const AssetMetadata& metadata);

// The GPS position and original date found in the file's EXIF data.
AssetMetadata readMetadata(const QString& path);

} // namespace photos::detail
