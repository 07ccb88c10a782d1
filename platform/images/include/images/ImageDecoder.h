#pragma once

#include "base/Result.h"

#include <QByteArray>
#include <QImage>

namespace images {

// Turns downloaded bytes into a bitmap. Pure and thread-safe: the image manager runs it on a
// worker thread. The header is read first: bytes that no image reader recognises fail with
// NotAnImage, and a bitmap with more than `maxPixels` pixels, or more bytes than Qt's readers
// may allocate (QImageReader::allocationLimit()), fails with TooLarge before any memory is spent
// on it. An orientation stored in the file (EXIF) is applied to the bitmap.
base::Result<QImage> decodeImage(const QByteArray& data, qint64 maxPixels);

} // namespace images
