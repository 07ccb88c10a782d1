#pragma once

#include "map/Label.h"
#include "map/LabelPlacer.h"

#include <QImage>

#include <vector>

namespace maptest {

// A label in the program's font (Inter) at 14 pixels.
map::Label pointLabel(const QString& text, QPointF at);
map::Label lineLabel(const QString& text, const QPolygonF& line);

// The boxes of the place() call `label`.
std::vector<map::LabelPlacer::PlacedBox> boxesOf(const map::LabelPlacer& placer, int label);

// The placed labels painted over a transparent image of the tile's size.
QImage painted(const map::LabelPlacer& placer, QSize size, QColor background = Qt::transparent);

// The bounds of the pixels in `area` that are not `background`.
QRect inkBounds(const QImage& image, const QRect& area, QColor background = Qt::transparent);

} // namespace maptest
