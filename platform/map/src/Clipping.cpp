/*
 * Clips lines and polygon rings to an axis-aligned rectangle. clipSegment trims one segment by its
 * parameter range, clipRing clips a ring against the four edges in turn, and clipLine and
 * addClippedLine walk a polyline segment by segment, starting a new piece wherever the clipped
 * line leaves the rectangle and comes back. Points on an edge count as inside.
 */
#include "Clipping.h"

#include <utility>

namespace map {

namespace {

enum class Edge { Left, Right, Top, Bottom };

bool inside(const QPointF& p, Edge edge, const QRectF& r)
{
    switch (edge) {
    case Edge::Left:
        return p.x() >= r.left();
    case Edge::Right:
        return p.x() <= r.right();
    case Edge::Top:
        return p.y() >= r.top();
    case Edge::Bottom:
        return p.y() <= r.bottom();
    }
    return true;
}

QPointF crossing(const QPointF& a, const QPointF& b, Edge edge, const QRectF& r)
{
    if (edge == Edge::Left || edge == Edge::Right) {
        const double x = edge == Edge::Left ? r.left() : r.right();
        // Called only for points on opposite sides of the edge, so the divisor is never zero.
        const double t = (x - a.x()) / (b.x() - a.x());
        return {x, a.y() + t * (b.y() - a.y())};
    }
    const double y = edge == Edge::Top ? r.top() : r.bottom();
    const double t = (y - a.y()) / (b.y() - a.y());
    return {a.x() + t * (b.x() - a.x()), y};
}

} // namespace

bool clipSegment(QPointF& a, QPointF& b, const QRectF& r)
{
    // Liang–Barsky: per edge, p is the motion toward the outside and q the room inside; t0 keeps
    // the latest entry and t1 the earliest exit. E.g. a = (-5, 0), b = (5, 0) in a 0..10 square:
    // the left edge gives t = -5 / -10 = 0.5, so t0 = 0.5 and a becomes (0, 0).
    const double dx = b.x() - a.x();
    const double dy = b.y() - a.y();
    double t0 = 0;
    double t1 = 1;
    const double p[] = {-dx, dx, -dy, dy};
    const double q[] = {a.x() - r.left(), r.right() - a.x(), a.y() - r.top(), r.bottom() - a.y()};
    for (int i = 0; i < 4; ++i) {
        // A segment parallel to an edge is rejected if it lies outside that edge, and is otherwise
        // not limited by it.
        if (p[i] == 0) {
            if (q[i] < 0)
                return false;
            continue;
        }
        const double t = q[i] / p[i];
        if (p[i] < 0) {
            if (t > t1)
                return false;
            t0 = std::max(t0, t);
        } else {
            if (t < t0)
                return false;
            t1 = std::min(t1, t);
        }
    }
    // Both ends are computed from the original start, since a is overwritten.
    const QPointF start = a;
    if (t1 < 1)
        b = {start.x() + t1 * dx, start.y() + t1 * dy};
    if (t0 > 0)
        a = {start.x() + t0 * dx, start.y() + t0 * dy};
    return true;
}

void clipRing(std::span<const QPointF> ring, const QRectF& rect, std::vector<QPointF>& out,
              std::vector<QPointF>& scratch)
{
    // Sutherland–Hodgman, swapping out and scratch so both buffers are reused across the four
    // edges. An empty ring, or one clipped away by an edge, returns empty.
    out.assign(ring.begin(), ring.end());
    for (const Edge edge : {Edge::Left, Edge::Right, Edge::Top, Edge::Bottom}) {
        if (out.empty())
            return;
        std::swap(out, scratch);
        out.clear();
        // Starting from the last point makes the closing edge from last to first count.
        QPointF previous = scratch.back();
        bool previousInside = inside(previous, edge, rect);
        for (const QPointF& point : scratch) {
            const bool pointInside = inside(point, edge, rect);
            if (pointInside != previousInside)
                out.push_back(crossing(previous, point, edge, rect));
            if (pointInside)
                out.push_back(point);
            previous = point;
            previousInside = pointInside;
        }
    }
}

std::vector<std::vector<QPointF>> clipLine(std::span<const QPointF> line, const QRectF& rect)
{
    std::vector<std::vector<QPointF>> pieces;
    std::vector<QPointF> piece;
    for (std::size_t i = 1; i < line.size(); ++i) {
        QPointF a = line[i - 1];
        QPointF b = line[i];
        if (!clipSegment(a, b, rect)) {
            if (!piece.empty())
                pieces.push_back(std::exchange(piece, {}));
            continue;
        }
        // A clipped start away from the previous end means the line left and re-entered, so the
        // earlier piece is closed.
        if (!piece.empty() && a != piece.back())
            pieces.push_back(std::exchange(piece, {}));
        if (piece.empty())
            piece.push_back(a);
        piece.push_back(b);
        // A segment cut at its far end leaves the rectangle there.
        if (b != line[i])
            pieces.push_back(std::exchange(piece, {}));
    }
    if (!piece.empty())
        pieces.push_back(std::move(piece));
    return pieces;
}

namespace detail {

void addClippedLine(QPainterPath& path, std::span<const QPointF> line, const QRectF& rect)
{
    bool open = false;
    QPointF last;
    for (std::size_t i = 1; i < line.size(); ++i) {
        QPointF a = line[i - 1];
        QPointF b = line[i];
        if (!clipSegment(a, b, rect)) {
            open = false;
            continue;
        }
        // A segment cut at its far end leaves open false, so the next kept segment starts a new
        // subpath.
        if (!open || a != last)
            path.moveTo(a);
        path.lineTo(b);
        last = b;
        open = b == line[i];
    }
}

} // namespace detail

} // namespace map
