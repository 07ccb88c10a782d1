#pragma once

#include <QColor>
#include <QImage>
#include <QPoint>
#include <QRawFont>

namespace map {

// A glyph drawn once into an image, in one opaque colour (draw it with the colour's opacity):
// either the glyph itself, or its halo (its outline stroked `width` wide, and filled). The
// image's top left lies `offset` from the glyph's origin on its baseline.
struct GlyphSprite {
    QImage image;
    QPoint offset;
};

// How a glyph sits on the pixel grid: turned by `turn` steps of `turnStep` degrees
// (clockwise), its origin moved right and down by half a pixel when `halfRight`/`halfDown`.
struct SpritePose {
    static constexpr qreal turnStep = 2;
    int turn = 0;
    bool halfRight = false;
    bool halfDown = false;
};

// A glyph (`haloWidth` 0) or its halo in a pose, from a cache of the calling thread (bounded;
// glyphs repeat across the labels of a tile and across tiles). Null image for glyphs with no
// outline, e.g. a space.
const GlyphSprite& glyphSprite(const QRawFont& font, quint32 glyph, qreal haloWidth, const QColor& color,
                               SpritePose pose = {});

} // namespace map
