#pragma once

#include "map/StyleLayerProperties.h"

#include <QColor>
#include <QFont>
#include <QPointF>
#include <QPolygonF>
#include <QString>

namespace map {

// One text a symbol layer asks to show in a tile, with every property already evaluated for its
// feature and zoom and every length in tile pixels. Geometry is in tile pixels too: a point label
// stands at `point`, a line label follows `line`.
struct Label {
    QString text;
    SymbolPlacement placement = SymbolPlacement::Point;
    QPointF point;
    QPolygonF line;

    QFont font;
    // Added after every letter, in pixels.
    qreal letterSpacing = 0;
    // Point labels wrap at spaces to this width; 0: never. A "\n" in the text breaks a line.
    qreal maxWidth = 0;
    TextAnchor anchor = TextAnchor::Center;
    // Right and down; along a line label's line and across it.
    QPointF offset;
    // Between repeated labels along one line.
    qreal spacing = 250;

    QColor color = Qt::black;
    QColor haloColor = Qt::transparent;
    qreal haloWidth = 0;
    qreal opacity = 1;

    // Shown even where it overlaps labels placed before it; and others may overlap it.
    bool allowOverlap = false;
    bool ignorePlacement = false;
};

} // namespace map
