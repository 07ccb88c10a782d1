// LabelPlacer::paint: every halo first, then every text, so that no halo covers a text.
#include "HaloSprites.h"
#include "LabelPlacerState.h"

namespace map {

using labels::Drawn;

namespace {

void paintHalo(QPainter& painter, const Drawn& drawn)
{
    const labels::Shaped& shaped = *drawn.shaped;
    painter.setOpacity(drawn.look.opacity * drawn.look.haloColor.alphaF());
    if (drawn.poses.empty()) {
        for (const QGlyphRun& run : shaped.text.runs) {
            const QRawFont font = run.rawFont();
            const QList<quint32> glyphs = run.glyphIndexes();
            const QList<QPointF> positions = run.positions();
            for (qsizetype i = 0; i < glyphs.size(); ++i) {
                const HaloSprite& sprite = haloSprite(font, glyphs[i], drawn.look.haloWidth, drawn.look.haloColor);
                if (sprite.image.isNull())
                    continue;
                const QPointF at = drawn.origin + positions[i];
                painter.drawImage(QPoint(qRound(at.x()), qRound(at.y())) + sprite.offset, sprite.image);
            }
        }
        return;
    }
    const QTransform base = painter.transform();
    for (std::size_t i = 0; i < drawn.poses.size(); ++i) {
        const LineGlyph& glyph = shaped.glyphs[i];
        const QGlyphRun& run = shaped.text.runs[std::size_t(glyph.run)];
        const HaloSprite& sprite =
            haloSprite(run.rawFont(), run.glyphIndexes()[glyph.index], drawn.look.haloWidth, drawn.look.haloColor);
        if (sprite.image.isNull())
            continue;
        painter.setTransform(labels::poseTransform(drawn.poses[i]) * base);
        const QPointF origin(-glyph.advance / 2, shaped.baseline + glyph.y - shaped.text.ascent);
        painter.drawImage(origin + QPointF(sprite.offset), sprite.image);
    }
    painter.setTransform(base);
}

void paintText(QPainter& painter, const Drawn& drawn, QGlyphRun& single)
{
    const labels::Shaped& shaped = *drawn.shaped;
    painter.setOpacity(drawn.look.opacity);
    painter.setPen(drawn.look.color);
    if (drawn.poses.empty()) {
        for (const QGlyphRun& run : shaped.text.runs)
            painter.drawGlyphRun(drawn.origin, run);
        return;
    }
    const QTransform base = painter.transform();
    const QPointF zero;
    for (std::size_t i = 0; i < drawn.poses.size(); ++i) {
        const LineGlyph& glyph = shaped.glyphs[i];
        const QGlyphRun& run = shaped.text.runs[std::size_t(glyph.run)];
        // One glyph at a time, over the run's own glyph array.
        single.setRawFont(run.rawFont());
        single.setRawData(run.glyphIndexes().constData() + glyph.index, &zero, 1);
        painter.setTransform(labels::poseTransform(drawn.poses[i]) * base);
        painter.drawGlyphRun(QPointF(-glyph.advance / 2, shaped.baseline + glyph.y - shaped.text.ascent), single);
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
        if (drawn.look.hasHalo())
            paintHalo(painter, drawn);
    }
    QGlyphRun single;
    for (const Drawn& drawn : m_state->drawn)
        paintText(painter, drawn, single);
    painter.restore();
}

} // namespace map
