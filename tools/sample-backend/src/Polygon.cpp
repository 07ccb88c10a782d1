#include "samplebackend/Polygon.h"

#include <algorithm>
#include <cstddef>

namespace samplebackend {

namespace {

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

Polygon::Polygon(std::vector<GeoPoint> ring) : ring_(std::move(ring))
{
    if (ring_.empty())
        return;
    box_ = {ring_.front().lng, ring_.front().lat, ring_.front().lng, ring_.front().lat};
    for (const GeoPoint& p : ring_) {
        box_.minLng = std::min(box_.minLng, p.lng);
        box_.maxLng = std::max(box_.maxLng, p.lng);
        box_.minLat = std::min(box_.minLat, p.lat);
        box_.maxLat = std::max(box_.maxLat, p.lat);
    }
    isBox_ = edgesFollowAxes(ring_, box_);
}

bool Polygon::contains(double lng, double lat) const
{
    if (!box_.contains(lng, lat))
        return false;
    if (isBox_)
        return true;
    bool inside = false;
    for (std::size_t i = 0, j = ring_.size() - 1; i < ring_.size(); j = i++) {
        const GeoPoint& a = ring_[i];
        const GeoPoint& b = ring_[j];
        if ((a.lat > lat) != (b.lat > lat)) {
            const double crossLng = a.lng + (lat - a.lat) * (b.lng - a.lng) / (b.lat - a.lat);
            if (lng < crossLng)
                inside = !inside;
        }
    }
    return inside;
}

} // namespace samplebackend
