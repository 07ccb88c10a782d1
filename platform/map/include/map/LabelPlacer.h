#pragma once

#include "map/Label.h"

#include <QPainter>
#include <QRectF>

#include <memory>
#include <vector>

namespace map {

// Places the labels of one tile: each label, in the order given (the style's layer order, and
// within a layer its sort order), is shown only where it overlaps no label placed before it and
// lies wholly inside the tile, so that no label is cut at a tile's edge. Line labels follow their
// line, upright, repeated at their spacing where the line is long enough.
//
// Used by one thread at a time; placers of different tiles are independent.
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
