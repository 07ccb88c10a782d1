/*
 * Simplifies polylines and rings with the Ramer–Douglas–Peucker method. The interior point
 * farthest from the chord between two kept points is kept when its distance exceeds the tolerance,
 * and both sides are then examined the same way. simplifyRing first splits a ring at the point
 * farthest from its first point, then simplifies the two halves as lines and joins them without
 * repeating shared points.
 */
#include "samplebackend/LineSimplification.h"

#include <algorithm>
#include <cmath>

namespace samplebackend {

namespace {

double distanceToSegment(const QPointF& point, const QPointF& a, const QPointF& b)
{
    const double dx = b.x() - a.x();
    const double dy = b.y() - a.y();
    const double length = dx * dx + dy * dy;
    // t is the projection onto the segment, clamped to its ends, so points beyond an end measure
    // to that end; a zero-length segment measures to a.
    const double t = length > 0 ? std::clamp(((point.x() - a.x()) * dx + (point.y() - a.y()) * dy) / length, 0.0, 1.0) : 0;
    return std::hypot(point.x() - (a.x() + t * dx), point.y() - (a.y() + t * dy));
}

// Marks the points between the ends to keep, with a stack of spans rather than recursion.
void markKept(std::span<const QPointF> line, double tolerance, std::vector<bool>& keep)
{
    std::vector<std::pair<std::size_t, std::size_t>> spans{{0, line.size() - 1}};
    while (!spans.empty()) {
        const auto [first, last] = spans.back();
        spans.pop_back();
        double farthest = 0;
        std::size_t index = first;
        for (std::size_t i = first + 1; i < last; ++i) {
            const double distance = distanceToSegment(line[i], line[first], line[last]);
            if (distance > farthest) {
                farthest = distance;
                index = i;
            }
        }
        // Only distances strictly above the tolerance keep a point; a span whose interior all lies
        // within it is reduced to its two ends.
        if (farthest > tolerance) {
            keep[index] = true;
            spans.emplace_back(first, index);
            spans.emplace_back(index, last);
        }
    }
}

} // namespace

std::vector<QPointF> simplifyLine(std::span<const QPointF> line, double tolerance)
{
    if (line.size() <= 2)
        return {line.begin(), line.end()};
    std::vector<bool> keep(line.size(), false);
    keep.front() = keep.back() = true;
    markKept(line, tolerance, keep);
    std::vector<QPointF> out;
    for (std::size_t i = 0; i < line.size(); ++i) {
        if (keep[i])
            out.push_back(line[i]);
    }
    return out;
}

std::vector<QPointF> simplifyRing(std::span<const QPointF> ring, double tolerance)
{
    if (ring.size() <= 3)
        return {ring.begin(), ring.end()};
    std::size_t farthest = 0;
    double distance = 0;
    for (std::size_t i = 1; i < ring.size(); ++i) {
        const double d = std::hypot(ring[i].x() - ring[0].x(), ring[i].y() - ring[0].y());
        if (d > distance) {
            distance = d;
            farthest = i;
        }
    }
    // Two halves, each from one kept point to the other.
    std::vector<QPointF> second(ring.begin() + std::ptrdiff_t(farthest), ring.end());
    second.push_back(ring[0]);
    std::vector<QPointF> out = simplifyLine(ring.subspan(0, farthest + 1), tolerance);
    const std::vector<QPointF> rest = simplifyLine(second, tolerance);
    // Drops the second half's first point, which is the farthest point already ending out, and its
    // last, which is the appended ring[0].
    out.insert(out.end(), rest.begin() + 1, rest.end() - 1);
    return out;
}

} // namespace samplebackend
