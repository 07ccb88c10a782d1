#pragma once

#include <vector>

namespace samplebackend {

// A position as the archive's GeoJSON writes it: longitude first.
struct GeoPoint {
    double lng = 0;
    double lat = 0;
    friend bool operator==(const GeoPoint&, const GeoPoint&) = default;
};

struct GeoBox {
    double minLng = 0;
    double minLat = 0;
    double maxLng = 0;
    double maxLat = 0;

    bool contains(double lng, double lat) const
    {
        return lng >= minLng && lng <= maxLng && lat >= minLat && lat <= maxLat;
    }
};

// One closed ring (the last position equals the first), in plain degrees: no wrapping
// around the antimeridian is done here.
class Polygon {
public:
    explicit Polygon(std::vector<GeoPoint> ring);

    const std::vector<GeoPoint>& ring() const { return m_ring; }
    const GeoBox& boundingBox() const { return m_box; }
    // True when every edge runs along a meridian or a parallel and the ring is a
    // rectangle: then the bounding box is the polygon, edges included.
    bool isAxisAlignedBox() const { return m_isBox; }

    // Inside test; a rectangle includes its edges, other shapes follow the even-odd rule.
    bool contains(double lng, double lat) const;

private:
    std::vector<GeoPoint> m_ring;
    GeoBox m_box;
    bool m_isBox = false;
};

} // namespace samplebackend
