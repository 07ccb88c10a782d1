#pragma once

#include "app/Scenes/Map/MapAnnotationService.h"

#include "map/PointAnnotation.h"

#include <QColor>
#include <QPointF>

#include <memory>
#include <optional>
#include <vector>

namespace map {
class MapView;
}

namespace app {
class ExploreMapVC;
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

// A photo marker of the map screen that a finger can tap: alone in view (isolatedAnnotation) and
// clear of the buttons at the top and the bottom of the screen; none when there is none now.
std::optional<map::PointAnnotation> tappablePhotoMarker(const app::ExploreMapVC& screen);

} // namespace apptest
