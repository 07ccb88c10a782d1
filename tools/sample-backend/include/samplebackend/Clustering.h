#pragma once

#include "samplebackend/ArchivePhoto.h"

#include <QJsonObject>

#include <vector>

namespace samplebackend {

struct PhotoCluster {
    double lat = 0;
    double lng = 0;
    int count = 0;

    // The archive cluster object: {"geo":[lat, lng],"c":count}.
    QJsonObject toJson() const;
};

struct ClusteredPhotos {
    std::vector<PhotoCluster> clusters;
    std::vector<const ArchivePhoto*> photos;
};

struct ClusteringRules {
    // From this zoom on every photo is returned as it is.
    int photosOnlyZoom = 17;
    // A grid cell with more photos than this becomes a cluster.
    int clusterThreshold = 4;
    // At most this many photos in one reply (the lowest cids are kept).
    int maxPhotos = 2000;

    // Side of a grid cell in degrees: a quarter of a 256-pixel tile at `zoom`.
    static double cellDegrees(int zoom);
};

// Groups `photos` the way the archive does for a zoom level: below
// `photosOnlyZoom` the world is cut into square cells, crowded cells become one cluster at
// their photos' mean position and the rest stay photos. Clusters come in cell order
// (south to north, west to east), photos in ascending cid order.
ClusteredPhotos clusterPhotos(const std::vector<const ArchivePhoto*>& photos, int zoom,
                              const ClusteringRules& rules = {});

} // namespace samplebackend
