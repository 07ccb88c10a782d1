#pragma once

#include "core/ClusterItem.h"
#include "core/PhotoItem.h"

#include "kit/Image.h"

#include <QString>

namespace app {

// The images of the map's markers: a disc per photo coloured by its middle year with an arrow for
// the direction it was shot in, a grey variant of that disc, and a disc with a cluster's count.
// None of the operations fails. An instance is used from one serial context at a time (any
// thread); the images it returns may be handed to other threads.
class MapAnnotationLayer {
public:
    virtual ~MapAnnotationLayer() = default;

    // The photo's cache key: its middle year, "_", its direction's text ("1902_ne").
    virtual QString markerKey(const core::Photo& photo) const = 0;
    // The coloured marker of a photo; photos with the same key share one image.
    virtual kit::Image photoMarkerImage(const core::Photo& photo) = 0;
    // The light-grey marker of a photo; drawn on every call, never cached.
    virtual kit::Image inactivePhotoMarkerImage(const core::Photo& photo) = 0;
    // The cluster's cache key: its count in decimal ("153").
    virtual QString clusterMarkerKey(const core::Cluster& cluster) const = 0;
    // The marker of a cluster; clusters with the same count share one image.
    virtual kit::Image clusterMarkerImage(const core::Cluster& cluster) = 0;
};

} // namespace app
