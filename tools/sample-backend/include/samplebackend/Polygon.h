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

    const std::vector<GeoPoint>& ring() const { return ring_; }
    const GeoBox& boundingBox() const { return box_; }
    // True when every edge runs along a meridian or a parallel and the ring is a
    // rectangle: then the bounding box is the polygon, edges included.
    bool isAxisAlignedBox() const { return isBox_; }

    // Inside test; a rectangle includes its edges, other shapes follow the even-odd rule.
    bool contains(double lng, double lat) const;

private:
    std::vector<GeoPoint> ring_;
    GeoBox box_;
    bool isBox_ = false;
};

} // namespace samplebackend
