/*
 * Measures a polyline by distance so that text can follow it. LinePath keeps the running length at
 * each vertex and maps a distance back to a point and the direction of the segment under it.
 * labelMiddles spaces copies of a label along the line, and poseGlyphs places and rotates each
 * glyph of one copy through a LinePath.
 */
#include "LineLabel.h"

#include <QtMath>

#include <algorithm>
#include <cmath>

namespace map {

LinePath::LinePath(const QPolygonF& line) : m_line(line)
{
    // m_lengths[i] is the distance from the first vertex to vertex i: points (0,0), (3,4), (3,4),
    // (6,8) give 0, 5, 5, 10.
    m_lengths.reserve(std::size_t(line.size()));
    for (qsizetype i = 0; i < line.size(); ++i) {
        if (i > 0) {
            const QPointF d = line[i] - line[i - 1];
            m_total += std::hypot(d.x(), d.y());
        }
        m_lengths.push_back(m_total);
    }
}

QPointF LinePath::pointAt(qreal distance, qreal* angle) const
{
    if (m_line.size() < 2) {
        if (angle)
            *angle = 0;
        return m_line.isEmpty() ? QPointF() : m_line.front();
    }
    distance = std::clamp(distance, qreal(0), m_total);
    // The first segment that ends at or past the distance and has a length.
    auto end = std::lower_bound(m_lengths.begin() + 1, m_lengths.end(), distance);
    if (end == m_lengths.end())
        --end;
    // Steps past zero-length segments: for (0,0), (0,0), (3,4) the lengths are 0, 0, 5, and
    // distance 0 lands first on the empty segment, so the angle comes from the next one.
    while (end + 1 != m_lengths.end() && *end == *(end - 1))
        ++end;
    const auto i = qsizetype(end - m_lengths.begin());
    const QPointF a = m_line[i - 1];
    const QPointF b = m_line[i];
    const qreal segment = *end - *(end - 1);
    if (angle)
        *angle = qRadiansToDegrees(std::atan2(b.y() - a.y(), b.x() - a.x()));
    if (segment <= 0)
        return b;
    // On lengths 0, 5, 5, 10, distance 7.5 lies on (3,4) to (6,8) at fraction (7.5 - 5) / 5 = 0.5,
    // giving (4.5, 6).
    return a + (b - a) * ((distance - *(end - 1)) / segment);
}

std::vector<qreal> labelMiddles(qreal length, qreal width, qreal spacing, bool centreOnly)
{
    std::vector<qreal> middles;
    if (width > length || length <= 0)
        return middles;
    // Length 1000 and spacing 300 give count 3, then first = (1000 - 900) / 2 + 150 = 200, so the
    // middles are 200, 500 and 800.
    const int count = centreOnly || spacing <= 0 ? 1 : std::max(1, int(length / spacing));
    if (count == 1) {
        middles.push_back(length / 2);
        return middles;
    }
    const qreal first = (length - count * spacing) / 2 + spacing / 2;
    for (int i = 0; i < count; ++i) {
        const qreal middle = first + i * spacing;
        if (middle - width / 2 >= 0 && middle + width / 2 <= length)
            middles.push_back(middle);
    }
    return middles;
}

static qreal turn(qreal from, qreal to)
{
    // Signed difference folded into [-180, 180]: from 170 to -170, fmod gives -340, which becomes
    // 20.
    qreal d = std::fmod(to - from, qreal(360));
    if (d > 180)
        d -= 360;
    else if (d < -180)
        d += 360;
    return d;
}

bool poseGlyphs(const LinePath& path, qreal middle, qreal halfWidth, std::span<const qreal> offsets, qreal maxBend,
                std::vector<GlyphPose>& poses)
{
    poses.clear();
    if (middle - halfWidth < 0 || middle + halfWidth > path.length())
        return false;
    // Upright: a text whose line runs leftwards (or straight up) is read from the line's end.
    const QPointF chord = path.pointAt(middle + halfWidth) - path.pointAt(middle - halfWidth);
    // One chord across the whole text decides the direction, so all its glyphs flip together.
    const bool reversed = chord.x() < -1e-9 || (std::abs(chord.x()) <= 1e-9 && chord.y() < 0);
    for (const qreal offset : offsets) {
        GlyphPose pose;
        pose.centre = path.pointAt(reversed ? middle - offset : middle + offset, &pose.angle);
        if (reversed)
            pose.angle = pose.angle > 0 ? pose.angle - 180 : pose.angle + 180;
        if (!poses.empty() && std::abs(turn(poses.back().angle, pose.angle)) > maxBend)
            return false;
        poses.push_back(pose);
    }
    return true;
}

} // namespace map
