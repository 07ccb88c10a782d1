/*
 * Groups archive photos for a map zoom. Below the photos-only zoom, each photo falls into a square
 * latitude/longitude cell. A cell with more members than the threshold becomes one cluster at its
 * members' mean position; smaller cells stay as single photos. The single photos are then sorted
 * by cid and cut to maxPhotos.
 */
#include "samplebackend/Clustering.h"

#include <QJsonArray>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <utility>

namespace samplebackend {

namespace {

// Rounds to six decimals, e.g. 12.3456789 becomes 12.345679.
double roundTo6(double value)
{
    return std::round(value * 1e6) / 1e6;
}

} // namespace

QJsonObject PhotoCluster::toJson() const
{
    return QJsonObject{{"geo", QJsonArray{lat, lng}}, {"c", count}};
}

double ClusteringRules::cellDegrees(int zoom)
{
    // The cell is a quarter of 360 degrees divided by 2^zoom. Zoom 0 gives 90 degrees; zoom 3
    // gives 360 / 8 / 4 = 11.25.
    return 360.0 / std::ldexp(1.0, zoom) / 4.0;
}

ClusteredPhotos clusterPhotos(const std::vector<const ArchivePhoto*>& photos, int zoom, const ClusteringRules& rules)
{
    ClusteredPhotos result;
    if (zoom >= rules.photosOnlyZoom) {
        result.photos = photos;
    } else {
        const double cell = ClusteringRules::cellDegrees(zoom);
        std::map<std::pair<std::int64_t, std::int64_t>, std::vector<const ArchivePhoto*>> cells;
        for (const ArchivePhoto* photo : photos) {
            // floor, unlike truncation, keeps negative coordinates in their own cells. With an
            // 11.25-degree cell, lat -0.5 lands in row -1, not row 0.
            const auto key = std::pair{static_cast<std::int64_t>(std::floor(photo->lat / cell)),
                                       static_cast<std::int64_t>(std::floor(photo->lng / cell))};
            cells[key].push_back(photo);
        }
        // std::map walks the cells by row, then column, so the same input always gives the same
        // cluster order.
        for (const auto& [key, members] : cells) {
            // Only a cell with strictly more members than clusterThreshold becomes a cluster; a
            // cell of exactly the threshold stays as photos.
            if (static_cast<int>(members.size()) > rules.clusterThreshold) {
                double lat = 0, lng = 0;
                for (const ArchivePhoto* photo : members) {
                    lat += photo->lat;
                    lng += photo->lng;
                }
                const auto n = static_cast<double>(members.size());
                result.clusters.push_back({roundTo6(lat / n), roundTo6(lng / n), static_cast<int>(members.size())});
            } else {
                result.photos.insert(result.photos.end(), members.begin(), members.end());
            }
        }
    }
    std::sort(result.photos.begin(), result.photos.end(),
              [](const ArchivePhoto* a, const ArchivePhoto* b) { return a->cid < b->cid; });
    // A negative maxPhotos empties the photo list, while clusters are never cut.
    if (static_cast<int>(result.photos.size()) > rules.maxPhotos)
        result.photos.resize(static_cast<std::size_t>(std::max(rules.maxPhotos, 0)));
    return result;
}

} // namespace samplebackend
