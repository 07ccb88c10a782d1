#include "images/ImageDecoder.h"

#include "images/ImageErrors.h"

#include <QBuffer>
#include <QImageReader>

namespace images {

namespace {

// Bytes of the bitmap the reader will make for `size` pixels, as Qt's readers count them when
// they hold an allocation to QImageReader::allocationLimit() (rows padded to 32 bits).
qint64 bitmapBytes(QSize size, QImage::Format format)
{
    const qint64 depth = format == QImage::Format_Invalid ? 32 : QImage::toPixelFormat(format).bitsPerPixel();
    const qint64 bytesPerLine = ((qint64(size.width()) * depth + 31) >> 5) << 2;
    return bytesPerLine * size.height();
}

// True when the reader would refuse to allocate the bitmap: the image is too large, though it
// is an image.
bool exceedsAllocationLimit(const QImageReader& reader, QSize size)
{
    const qint64 limitBytes = qint64(QImageReader::allocationLimit()) * 1024 * 1024;
    return limitBytes > 0 && bitmapBytes(size, reader.imageFormat()) > limitBytes;
}

} // namespace

base::Result<QImage> decodeImage(const QByteArray& data, qint64 maxPixels)
{
    QBuffer buffer;
    buffer.setData(data);
    if (data.isEmpty() || !buffer.open(QIODevice::ReadOnly))
        return base::failure(makeError(ErrorCode::NotAnImage));

    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    if (!reader.canRead())
        return base::failure(makeError(ErrorCode::NotAnImage));

    const QSize size = reader.size();
    if (size.isValid() && (qint64(size.width()) * qint64(size.height()) > maxPixels || exceedsAllocationLimit(reader, size)))
        return base::failure(makeError(ErrorCode::TooLarge));

    QImage image = reader.read();
    if (image.isNull())
        return base::failure(makeError(ErrorCode::NotAnImage));
    // A reader that could not tell the size up front is held to the same bound afterwards.
    if (qint64(image.width()) * qint64(image.height()) > maxPixels)
        return base::failure(makeError(ErrorCode::TooLarge));
    return image;
}

} // namespace images
