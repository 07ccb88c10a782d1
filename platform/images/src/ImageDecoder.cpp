#include "images/ImageDecoder.h"

#include "images/ImageErrors.h"

#include <QBuffer>
#include <QImageReader>

namespace images {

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
    if (size.isValid() && qint64(size.width()) * qint64(size.height()) > maxPixels)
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
