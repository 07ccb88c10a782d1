#pragma once

#include "map/Label.h"

#include <QPainter>
#include <QRectF>

#include <memory>
#include <vector>

namespace map {

// Places the labels of one tile: each label, in the order given (the style's layer order, and
// within a layer its sort order), is shown only where it overlaps no label placed before it and
// lies wholly inside the tile, so that no label is cut at a tile's edge.
// - A point label's box (its text shaped in its font, wrapped at spaces to its maximum width,
//   lines centred) sits on its point by its anchor, moved by its offset.
// - A line label's text follows its line glyph by glyph, each turned to the segment under it and
//   kept upright (a line drawn right to left is read from its end); a copy stands every
//   `spacing` along the line, the run of copies centred on it (`LineCenter`: one, in the
//   middle). A copy is refused where the line is shorter than the text or two neighbouring
//   glyphs would turn by more than 45 degrees. Every glyph's box takes part in collision.
// - `allowOverlap`: shown over labels placed before it; `ignorePlacement`: later labels may be
//   shown over it.
// paint() draws every halo first, then every text. It is fastest on a painter that only moves
// (no scale or rotation), where glyphs along lines are copied from prepared images.
//
// Used by one thread at a time; placers of different tiles are independent (each thread keeps
// its own cache of glyph images).
class LabelPlacer {
public:
    explicit LabelPlacer(const QRectF& tile);
    ~LabelPlacer();
    LabelPlacer(LabelPlacer&&) noexcept;
    LabelPlacer& operator=(LabelPlacer&&) noexcept;

    // Returns whether any part of the label was placed.
    bool place(const Label& label);
    // The labels placed (each copy of a line label counts once).
    int placedCount() const;

    // One box that takes part in collision: a whole point label, or one glyph of a line label
    // (its rotated box's bounds), with the centre and rotation (degrees, clockwise) of that text.
    struct PlacedBox {
        // The place() call it came from, counted from 0.
        int label = 0;
        QRectF box;
        QPointF centre;
        qreal angle = 0;
    };
    // Every box placed, in order (a line label's glyphs in reading order).
    const std::vector<PlacedBox>& placedBoxes() const;

    // Draws the placed labels, halos under all texts.
    void paint(QPainter& painter) const;

private:
    struct State;
    std::unique_ptr<State> m_state;
};

} // namespace map
