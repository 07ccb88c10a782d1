#pragma once

#include <QPointF>

#include <span>
#include <vector>

namespace samplebackend {

// The line with the points that lie within `tolerance` of the line between their neighbours
// left out (Douglas-Peucker); the ends stay. A ring (first point not repeated at the end) keeps
// its first point and the point farthest from it.
std::vector<QPointF> simplifyLine(std::span<const QPointF> line, double tolerance);
std::vector<QPointF> simplifyRing(std::span<const QPointF> ring, double tolerance);

} // namespace samplebackend
