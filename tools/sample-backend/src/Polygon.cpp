/*
 * Tests whether a longitude/latitude point lies inside a closed ring of points. The constructor
 * computes the ring's bounding box and records whether the ring is exactly that box drawn as an
 * axis-aligned rectangle. contains rejects points outside the box first, accepts every point in
 * the box when the ring is such a rectangle, and otherwise counts how many edges a ray toward
 * larger longitudes crosses.
 */
#include "samplebackend/Polygon.h"

#include <algorithm>
#include <cstddef>

namespace samplebackend {

namespace {

// Five points because a closed ring repeats its first corner at the end; each edge must keep
// either lng or lat fixed and start on a corner of the box.
bool edgesFollowAxes(const std::vector<GeoPoint>& ring, const GeoBox& box)
{
    if (ring.size() != 5)
        return false;
    for (std::size_t i = 0; i + 1 < ring.size(); ++i) {
        const GeoPoint& a = ring[i];
        const GeoPoint& b = ring[i + 1];
        if (a.lng != b.lng && a.lat != b.lat)
            return false;
        const bool onCorner = (a.lng == box.minLng || a.lng == box.maxLng) && (a.lat == box.minLat || a.lat == box.maxLat);
        if (!onCorner)
            return false;
    }
    // Four different corners: a rectangle, not a line drawn back and forth.
    for (std::size_t i = 0; i < 4; ++i)
        for (std::size_t j = i + 1; j < 4; ++j)
            if (ring[i] == ring[j])
                return false;
    return true;
}

} // namespace

Polygon::Polygon(std::vector<GeoPoint> ring) : m_ring(std::move(ring))
{
    if (m_ring.empty())
        return;
    m_box = {m_ring.front().lng, m_ring.front().lat, m_ring.front().lng, m_ring.front().lat};
    for (const GeoPoint& p : m_ring) {
        m_box.minLng = std::min(m_box.minLng, p.lng);
        m_box.maxLng = std::max(m_box.maxLng, p.lng);
        m_box.minLat = std::min(m_box.minLat, p.lat);
        m_box.maxLat = std::max(m_box.maxLat, p.lat);
    }
    m_isBox = edgesFollowAxes(m_ring, m_box);
}

bool Polygon::contains(double lng, double lat) const
{
    if (!m_box.contains(lng, lat))
        return false;
    if (m_isBox)
        return true;
    bool inside = false;
    // j trails i by one and starts at the last point, so the closing edge from the last point back
    // to the first is tested too.
    for (std::size_t i = 0, j = m_ring.size() - 1; i < m_ring.size(); j = i++) {
        const GeoPoint& a = m_ring[i];
        const GeoPoint& b = m_ring[j];
        // Only edges that straddle the point's latitude count, so b.lat never equals a.lat in the
        // division below; the strict comparison counts a vertex lying on that latitude for just
        // one of its two edges.
        if ((a.lat > lat) != (b.lat > lat)) {
            // Example: edge (0,0) to (10,10) at lat 5 crosses at lng 5, so a point with lng 2
            // flips the state.
            const double crossLng = a.lng + (lat - a.lat) * (b.lng - a.lng) / (b.lat - a.lat);
            if (lng < crossLng)
                inside = !inside;
        }
    }
    return inside;
}

} // namespace samplebackend
