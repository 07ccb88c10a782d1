#pragma once

#include "app/Scenes/Map/MapAnnotationService.h"

#include "map/PointAnnotation.h"

#include <QColor>
#include <QPointF>

#include <memory>
#include <vector>

namespace map {
class MapView;
}

namespace apptest {

// A marker service over the real settings (years 1826 to 2000) at `scale` pixels per point.
std::unique_ptr<app::MapAnnotationService> makeService(qreal scale = 2.0);

core::Photo photo(int yearFrom, int yearTo, core::ShotDirection direction);
core::Cluster cluster(qint64 count);

// The colour (not premultiplied) of the pixel under a point of the image, in points.
QColor pixelAt(const kit::Image& image, QPointF point);

bool isWhite(const QColor& color);

// The first of `candidates` inside the map's view (less its edges and the screen's button rows)
// that no other marker of `all` overlaps, so that what shows at its centre, and a tap there, is
// its own; null when there is none.
const map::PointAnnotation* isolatedAnnotation(const std::vector<map::PointAnnotation>& candidates,
                                               const std::vector<map::PointAnnotation>& all, const map::MapView& map);

} // namespace apptest
