#pragma once

#include "base/Error.h"
#include "core/ClusterItem.h"
#include "core/NetworkLayer.h"
#include "core/PhotoItem.h"
#include "reactive/Observable.h"

#include <QList>

#include <functional>
#include <memory>

namespace core {

// The photos and clusters of the visible map box, for the year range last given.
class PhotosProviderLayer {
public:
    using Initializer = std::function<std::shared_ptr<PhotosProviderLayer>(std::shared_ptr<NetworkLayer>)>;

    virtual ~PhotosProviderLayer() = default;

    virtual int fromYear() const = 0;
    virtual int toYear() const = 0;
    // Request failures; no replay.
    virtual rx::Observable<base::Error> error() const = 0;
    // The photos of the last successful reply; replays the latest list.
    virtual rx::Observable<QList<Photo>> visiblePhotos() const = 0;
    // The clusters of the last successful reply; replays the latest list.
    virtual rx::Observable<QList<Cluster>> visibleClusters() const = 0;

    // Requests the box with the stored year range. Call on the main queue; results arrive on the streams.
    virtual void loadPhotos(double maxLat, double maxLng, double minLat, double minLng, double zoom) = 0;
    // Stores the year range for this and every later request, then requests the box.
    virtual void loadPhotos(int fromYear, int toYear, double maxLat, double maxLng, double minLat, double minLng,
                            double zoom) = 0;
};

} // namespace core
