#pragma once

#include <QBrush>
#include <QPainterPath>
#include <QPen>

#include <vector>

namespace map {

// One tile's drawing, already projected to tile pixels: paths with the brush or pen of
// their style layer, in drawing order.
struct TileDrawing {
    struct Item {
        QPainterPath path;
        QBrush brush = Qt::NoBrush;
        QPen pen = Qt::NoPen;
    };
    std::vector<Item> items;
};

} // namespace map
