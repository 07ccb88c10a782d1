/*
 * Decodes raster tile bytes only after several checks. The sniffed format must be in the list, and
 * the header size (and for GIF, the logical screen) must fit maxPixels. An allocation limit is
 * then set, and the decoded image is checked again and converted to premultiplied ARGB.
 */
#include "TileImage.h"

#include "map/Errors.h"

#include <QBuffer>
#include <QImageReader>

#include <algorithm>

namespace map::detail {

namespace {

// The width and height of a GIF's logical screen (little-endian, after the six-byte signature).
std::optional<QSize> gifScreen(const QByteArray& bytes)
{
    if (!bytes.startsWith("GIF87a") && !bytes.startsWith("GIF89a"))
        return std::nullopt;
    // A GIF too short to hold the screen size gives an invalid QSize, which within() rejects.
    if (bytes.size() < 10)
        return QSize();
    // Reads a little-endian 16-bit value: byte at is low, byte at+1 is high.
    const auto word = [&](int at) { return int(quint8(bytes[at])) | int(quint8(bytes[at + 1])) << 8; };
    return QSize(word(6), word(8));
}

bool within(QSize size, int maxPixels)
{
    return size.isValid() && !size.isEmpty() && size.width() <= maxPixels && size.height() <= maxPixels;
}

} // namespace

base::Result<QImage> decodeTileImage(const QByteArray& bytes, int maxPixels)
{
    static const QByteArray formats[] = {"png", "jpeg", "jpg", "webp", "gif"};
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAutoTransform(false);
    // The buffer has no file name, so the reader tells the format from the content alone.
    const QByteArray format = reader.format();
    if (std::ranges::find(formats, format) == std::end(formats))
        return base::failure(makeError(ErrorCode::TileUnreadable));
    const auto screen = gifScreen(bytes);
    if (!within(reader.size(), maxPixels) || (screen && !within(*screen, maxPixels)))
        return base::failure(makeError(ErrorCode::TileTooLarge));
    // A last guard for whatever a decoder allocates beyond the sizes it reported.
    reader.setAllocationLimit(int(qint64(maxPixels) * maxPixels * 4 / (1024 * 1024)) + 1);
    const QImage image = reader.read();
    if (image.isNull())
        return base::failure(makeError(ErrorCode::TileUnreadable));
    // The decoded size can differ from the header's, so it is checked again.
    if (!within(image.size(), maxPixels))
        return base::failure(makeError(ErrorCode::TileTooLarge));
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

} // namespace map::detail
