// LabelPlacer::paint: every halo first, then every text, so that no halo covers a text.
#include "GlyphSprites.h"
#include "LabelPlacerState.h"

namespace map {

using labels::Drawn;

namespace {

// A point label's halo: each glyph's sprite at its place, to the whole pixel.
void paintPointHalo(QPainter& painter, const Drawn& drawn)
{
    for (const QGlyphRun& run : drawn.shaped->text.runs) {
        const QRawFont font = run.rawFont();
        const QList<quint32> glyphs = run.glyphIndexes();
        const QList<QPointF> positions = run.positions();
        for (qsizetype i = 0; i < glyphs.size(); ++i) {
            const GlyphSprite& sprite = glyphSprite(font, glyphs[i], drawn.look.haloWidth, drawn.look.haloColor);
            if (sprite.image.isNull())
                continue;
            const QPointF at = drawn.origin + positions[i];
            painter.drawImage(QPoint(qRound(at.x()), qRound(at.y())) + sprite.offset, sprite.image);
        }
    }
}

// A line label's glyphs (or their halos, `haloWidth` > 0). Where the painter only moves, each
// glyph is a sprite already turned to its angle (to a step) and set to the half pixel, so that
// it is copied, not resampled: turned images are slow to draw, and a font's rasteriser keeps
// only a few rotations of its glyphs. Otherwise each sprite is drawn turned.
void paintAlongLine(QPainter& painter, const Drawn& drawn, qreal haloWidth, const QColor& color)
{
    const labels::Shaped& shaped = *drawn.shaped;
    const QTransform base = painter.transform();
    const bool moveOnly = base.type() <= QTransform::TxTranslate;
    for (std::size_t i = 0; i < drawn.poses.size(); ++i) {
        const LineGlyph& glyph = shaped.glyphs[i];
        const QGlyphRun& run = shaped.text.runs[std::size_t(glyph.run)];
        const quint32 index = run.glyphIndexes()[glyph.index];
        const QTransform pose = labels::poseTransform(drawn.poses[i]);
        const QPointF origin(-glyph.advance / 2, shaped.baseline + glyph.y - shaped.text.ascent);
        if (moveOnly) {
            const QPointF at = pose.map(origin);
            const int turn = qRound(drawn.poses[i].angle / SpritePose::turnStep);
            // To the nearest half pixel.
            const int x2 = qRound(at.x() * 2);
            const int y2 = qRound(at.y() * 2);
            const GlyphSprite& sprite =
                glyphSprite(run.rawFont(), index, haloWidth, color, {turn, (x2 & 1) != 0, (y2 & 1) != 0});
            if (!sprite.image.isNull())
                painter.drawImage(QPoint(x2 >> 1, y2 >> 1) + sprite.offset, sprite.image);
            continue;
        }
        const GlyphSprite& sprite = glyphSprite(run.rawFont(), index, haloWidth, color);
        if (sprite.image.isNull())
            continue;
        painter.setTransform(pose * base);
        painter.drawImage(origin + QPointF(sprite.offset), sprite.image);
    }
    painter.setTransform(base);
}

} // namespace

void LabelPlacer::paint(QPainter& painter) const
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    for (const Drawn& drawn : m_state->drawn) {
        if (!drawn.look.hasHalo())
            continue;
        painter.setOpacity(drawn.look.opacity * drawn.look.haloColor.alphaF());
        if (drawn.poses.empty())
            paintPointHalo(painter, drawn);
        else
            paintAlongLine(painter, drawn, drawn.look.haloWidth, drawn.look.haloColor);
    }
    for (const Drawn& drawn : m_state->drawn) {
        if (drawn.poses.empty()) {
            painter.setOpacity(drawn.look.opacity);
            painter.setPen(drawn.look.color);
            for (const QGlyphRun& run : drawn.shaped->text.runs)
                painter.drawGlyphRun(drawn.origin, run);
        } else {
            painter.setOpacity(drawn.look.opacity * drawn.look.color.alphaF());
            paintAlongLine(painter, drawn, 0, drawn.look.color);
        }
    }
    painter.restore();
}

} // namespace map
