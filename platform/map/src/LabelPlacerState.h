#pragma once

// The inner state of a LabelPlacer, shared by its placing and its painting.
#include "map/LabelPlacer.h"

#include "CollisionGrid.h"
#include "LabelText.h"
#include "LineLabel.h"

#include <QTransform>

#include <memory>

namespace map::labels {

struct Look {
    QColor color;
    QColor haloColor;
    qreal haloWidth = 0;
    qreal opacity = 1;

    bool hasHalo() const { return haloWidth > 0 && haloColor.alpha() > 0; }
};

struct Shaped {
    LabelText text;
    // Line labels: the glyphs in the order shown, where each sits from the text's middle, and
    // the baseline in a glyph's frame (the centre of its box at the origin, x along the line).
    std::vector<LineGlyph> glyphs;
    std::vector<qreal> offsets;
    qreal baseline = 0;
    qreal shift = 0;
};

// One label as it is drawn: a point label's text at `origin` (its box's top left), or one copy
// of a line label, a pose per glyph.
struct Drawn {
    std::shared_ptr<const Shaped> shaped;
    Look look;
    QPointF origin;
    std::vector<GlyphPose> poses;
};

// Turns a glyph's frame to its pose.
inline QTransform poseTransform(const GlyphPose& pose)
{
    QTransform transform;
    transform.translate(pose.centre.x(), pose.centre.y());
    transform.rotate(pose.angle);
    return transform;
}

} // namespace map::labels

namespace map {

struct LabelPlacer::State {
    QRectF tile;
    CollisionGrid grid;
    std::vector<labels::Drawn> drawn;
    std::vector<PlacedBox> boxes;
    int calls = 0;
    // Scratch for the copies of a line label, kept to spare allocations.
    std::vector<GlyphPose> poses;
    std::vector<QRectF> glyphBoxes;

    State(const QRectF& area, qreal cellSize) : tile(area), grid(area, cellSize) {}

    bool placePoint(const Label& label);
    bool placeLine(const Label& label);
    bool fits(const QRectF& box, const Label& label) const
    {
        return tile.contains(box) && (label.allowOverlap || !grid.hits(box));
    }
};

} // namespace map
