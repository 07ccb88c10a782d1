/*
 * Builds small in-memory test images. encoded fills a Format_RGB32 image with the colour, paints
 * its top-left quarter white and saves it through a QBuffer in the named format. jpegClaiming
 * starts from a 16 x 16 JPEG and rewrites the height and width in its baseline frame header,
 * keeping the real pixel data.
 */
#include "TestImages.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>

namespace testimages {

QByteArray encoded(QSize size, QColor color, const char* format)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(color);
    QPainter(&image).fillRect(0, 0, size.width() / 2, size.height() / 2, Qt::white);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

QByteArray jpegClaiming(QSize size)
{
    QByteArray bytes = encoded(QSize(16, 16), Qt::red, "JPEG");
    // The baseline frame header: FF C0, length (2), precision (1), height (2), width (2).
    const qsizetype frame = bytes.indexOf(QByteArray("\xFF\xC0", 2));
    // No baseline frame marker, for example in a progressive encoding, gives an empty array rather
    // than a patched one.
    if (frame < 0)
        return {};
    // Offset 5 skips the marker (2), the length (2) and the precision (1). Values are big-endian
    // and only the low 16 bits are kept, so a height of 20000 (0x4E20) is written as 0x4E then
    // 0x20.
    bytes[frame + 5] = char((size.height() >> 8) & 0xFF);
    bytes[frame + 6] = char(size.height() & 0xFF);
    bytes[frame + 7] = char((size.width() >> 8) & 0xFF);
    bytes[frame + 8] = char(size.width() & 0xFF);
    return bytes;
}

} // namespace testimages
