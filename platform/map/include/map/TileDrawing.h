#pragma once

#include "map/Label.h"

#include <QBrush>
#include <QPainterPath>
#include <QPen>

#include <vector>

namespace map {

// One tile's drawing, already projected to tile pixels: paths with the brush or pen of
// their style layer, in drawing order, and above them the labels of its symbol layers in
// placing order (placed when the drawing is painted).
struct TileDrawing {
    struct Item {
        QPainterPath path;
        QBrush brush = Qt::NoBrush;
        QPen pen = Qt::NoPen;
    };
    std::vector<Item> items;
    std::vector<Label> labels;
    // The tile in its pixels: labels are placed wholly inside it.
    QRectF tileRect;
};

} // namespace map
