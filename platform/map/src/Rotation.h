#pragma once

#include <QPointF>

#include <cmath>
#include <numbers>

namespace map::detail {

// `point` turned by `degrees` clockwise on the screen (y grows downwards).
inline QPointF rotated(const QPointF& point, double degrees)
{
    const double radians = degrees * std::numbers::pi / 180.0;
    const double c = std::cos(radians);
    const double s = std::sin(radians);
    return {point.x() * c - point.y() * s, point.x() * s + point.y() * c};
}

} // namespace map::detail
