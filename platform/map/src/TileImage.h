#pragma once

#include "base/Result.h"

#include <QByteArray>
#include <QImage>

namespace map::detail {

// Decodes a raster tile: PNG, JPEG, WebP or GIF, at most `maxPixels` wide and high, as a
// premultiplied image. The sizes are read from the headers before anything is decoded, a
// GIF's logical screen included (its decoder paints every frame on a canvas of that size,
// however small the frame). Fails with TileUnreadable or TileTooLarge. Thread-safe.
base::Result<QImage> decodeTileImage(const QByteArray& bytes, int maxPixels);

} // namespace map::detail
