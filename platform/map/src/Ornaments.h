#pragma once

#include "map/Location.h"
#include "map/OrnamentOptions.h"
#include "map/Transform.h"
#include "OrnamentSprites.h"

#include <QPainter>

#include <optional>

namespace map::detail {

// Where the attribution button sits in a view of `size`.
QRectF attributionButtonRect(QSizeF size, const OrnamentOptions& options);

// Draws the visible ornaments. The logo, the attribution button and the scale bar come from
// `sprites`.
void paintOrnaments(QPainter& painter, const Transform& transform, const OrnamentOptions& options,
                    OrnamentSprites& sprites);

// The length in metres and points of a scale bar at most `maxPoints` long, in a round
// number of metres, at the view's centre.
std::pair<double, double> scaleBarLength(const Transform& transform, double maxPoints);

// Draws the location puck: a dot with an accuracy ring and, given a heading (degrees on
// the screen, clockwise from up), a pointer.
void paintPuck(QPainter& painter, const Transform& transform, const Location& location,
               std::optional<double> screenHeading);

} // namespace map::detail
