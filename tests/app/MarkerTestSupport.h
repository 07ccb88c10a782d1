#pragma once

#include "app/Scenes/Map/MapAnnotationService.h"

#include <QColor>
#include <QPointF>

#include <memory>

namespace apptest {

// A marker service over the real settings (years 1826 to 2000) at `scale` pixels per point.
std::unique_ptr<app::MapAnnotationService> makeService(qreal scale = 2.0);

core::Photo photo(int yearFrom, int yearTo, core::ShotDirection direction);
core::Cluster cluster(qint64 count);

// The colour (not premultiplied) of the pixel under a point of the image, in points.
QColor pixelAt(const kit::Image& image, QPointF point);

bool isWhite(const QColor& color);

} // namespace apptest
