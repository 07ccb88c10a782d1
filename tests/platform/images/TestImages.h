#pragma once

#include <QByteArray>
#include <QColor>
#include <QSize>

namespace testimages {

// An encoded image ("PNG" or "JPEG") of `size` pixels: `color` with a white square in its
// top-left quarter, so that orientation and crops show.
QByteArray encoded(QSize size, QColor color, const char* format = "PNG");

// A JPEG whose header claims `size` pixels although it holds a tiny bitmap: a reader that
// trusts the header would ask for a huge allocation.
QByteArray jpegClaiming(QSize size);

} // namespace testimages
