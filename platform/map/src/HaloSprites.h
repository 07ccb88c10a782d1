#pragma once

#include <QColor>
#include <QImage>
#include <QPoint>
#include <QRawFont>

namespace map {

// A glyph's halo drawn once: its outline stroked `width` wide and filled, in one opaque colour
// (draw it with the colour's opacity). The
// image's top left lies `offset` from the glyph's origin on its baseline.
struct HaloSprite {
    QImage image;
    QPoint offset;
};

// The halo of a glyph, from a cache of the calling thread (bounded; glyphs repeat across the
// labels of a tile and across tiles). Null image for glyphs with no outline, e.g. a space.
const HaloSprite& haloSprite(const QRawFont& font, quint32 glyph, qreal width, const QColor& color);

} // namespace map
