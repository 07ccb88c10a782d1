/*
 * Renders single glyphs, or their halos, into small images and caches them per thread, keyed by
 * font, glyph, halo width, colour and pose. glyphSprite quantises a request into a SpriteKey and
 * returns the cached sprite when one exists. Otherwise draw rotates and shifts the outline and
 * sizes the image to hold the turned, stroked bounds. The cache is emptied all at once when it
 * reaches its limit.
 */
#include "GlyphSprites.h"

#include <QGlyphRun>

#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QTransform>

#include <cmath>

namespace map {

namespace {

struct SpriteKey {
    QRawFont font;
    quint32 glyph;
    // In quarters of a pixel.
    int width;
    // color.rgb() drops alpha, so opacity is applied when the sprite is drawn.
    QRgb color;
    // The pose: turn steps, and the half pixel moves in the two low bits.
    int pose;

    bool operator==(const SpriteKey& other) const
    {
        return glyph == other.glyph && width == other.width && color == other.color && pose == other.pose
            && font == other.font;
    }
};

size_t qHash(const SpriteKey& key, size_t seed = 0)
{
    return qHashMulti(seed, key.font, key.glyph, key.width, key.color, key.pose);
}

// Enough for the glyphs of several fonts, sizes and halo colours; a fuller cache starts again.
constexpr qsizetype maxSprites = 8192;

GlyphSprite draw(const QRawFont& font, quint32 glyph, qreal width, const QColor& color, SpritePose pose)
{
    const QPainterPath outline = font.pathForGlyph(glyph);
    if (outline.isEmpty())
        return {};
    QTransform turn;
    turn.translate(pose.halfRight ? 0.5 : 0, pose.halfDown ? 0.5 : 0);
    turn.rotate(pose.turn * SpritePose::turnStep);
    const QRectF bounds =
        turn.mapRect(outline.boundingRect().adjusted(-width - 1, -width - 1, width + 1, width + 1)).adjusted(-1, -1, 1, 1);
    // floor and ceil put the image on whole pixels, and offset places its top left relative to the
    // glyph origin.
    const QPoint offset(int(std::floor(bounds.left())), int(std::floor(bounds.top())));
    const QSize size(int(std::ceil(bounds.right())) - offset.x(), int(std::ceil(bounds.bottom())) - offset.y());
    GlyphSprite sprite{QImage(size, QImage::Format_ARGB32_Premultiplied), offset};
    sprite.image.fill(Qt::transparent);
    QPainter painter(&sprite.image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(-offset);
    painter.setTransform(turn, true);
    if (width > 0) {
        painter.strokePath(outline, QPen(color, width * 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.fillPath(outline, color);
    } else {
        // As text is drawn elsewhere, with the font's own rasteriser.
        QGlyphRun run;
        run.setRawFont(font);
        run.setGlyphIndexes({glyph});
        run.setPositions({QPointF()});
        painter.setPen(color);
        painter.drawGlyphRun(QPointF(), run);
    }
    return sprite;
}

} // namespace

const GlyphSprite& glyphSprite(const QRawFont& font, quint32 glyph, qreal haloWidth, const QColor& color,
                               SpritePose pose)
{
    thread_local QHash<SpriteKey, GlyphSprite> sprites;
    // Halo width is kept in quarter pixels, so 1.3 becomes 5 and is drawn at 1.25; equal keys
    // therefore always draw identical sprites.
    const SpriteKey key{font, glyph, int(std::lround(haloWidth * 4)), color.rgb(),
                        pose.turn * 4 + (pose.halfRight ? 1 : 0) + (pose.halfDown ? 2 : 0)};
    if (auto found = sprites.constFind(key); found != sprites.cend())
        return *found;
    if (sprites.size() >= maxSprites)
        sprites.clear();
    return *sprites.insert(key, draw(font, glyph, key.width / 4.0, QColor::fromRgb(key.color), pose));
}

} // namespace map
