#include "GlyphSprites.h"

#include <QGlyphRun>

#include <QHash>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace map {

namespace {

struct SpriteKey {
    QRawFont font;
    quint32 glyph;
    // In quarters of a pixel.
    int width;
    QRgb color;

    bool operator==(const SpriteKey& other) const
    {
        return glyph == other.glyph && width == other.width && color == other.color && font == other.font;
    }
};

size_t qHash(const SpriteKey& key, size_t seed = 0)
{
    return qHashMulti(seed, key.font, key.glyph, key.width, key.color);
}

// Enough for the glyphs of several fonts, sizes and halo colours; a fuller cache starts again.
constexpr qsizetype maxSprites = 4096;

GlyphSprite draw(const QRawFont& font, quint32 glyph, qreal width, const QColor& color)
{
    const QPainterPath outline = font.pathForGlyph(glyph);
    if (outline.isEmpty())
        return {};
    const QRectF bounds = outline.boundingRect().adjusted(-width - 2, -width - 2, width + 2, width + 2);
    const QPoint offset(int(std::floor(bounds.left())), int(std::floor(bounds.top())));
    const QSize size(int(std::ceil(bounds.right())) - offset.x(), int(std::ceil(bounds.bottom())) - offset.y());
    GlyphSprite sprite{QImage(size, QImage::Format_ARGB32_Premultiplied), offset};
    sprite.image.fill(Qt::transparent);
    QPainter painter(&sprite.image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(-offset);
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

const GlyphSprite& glyphSprite(const QRawFont& font, quint32 glyph, qreal haloWidth, const QColor& color)
{
    thread_local QHash<SpriteKey, GlyphSprite> sprites;
    const SpriteKey key{font, glyph, int(std::lround(haloWidth * 4)), color.rgb()};
    if (auto found = sprites.constFind(key); found != sprites.cend())
        return *found;
    if (sprites.size() >= maxSprites)
        sprites.clear();
    return *sprites.insert(key, draw(font, glyph, key.width / 4.0, QColor::fromRgb(key.color)));
}

} // namespace map
