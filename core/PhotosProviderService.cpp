/*
 * Turns map box requests into archive "photo.getByBounds" calls and publishes the replies.
 * loadPhotos builds a PhotosRequest from the box and the stored year range, reports a box it
 * refuses on the error stream, and otherwise sends the request through the network layer. handle
 * converts a reply into the photo and cluster lists of the two replaying streams. Every step
 * asserts that it runs on the main queue.
 */
#include "core/PhotosProviderService.h"

#include "core/PhotoItemConversion.h"
#include "dispatch/ThreadChecks.h"

#include <QCoreApplication>

namespace core {

PhotosProviderService::PhotosProviderService(std::shared_ptr<NetworkLayer> networkLayer)
    : m_networkLayer(std::move(networkLayer))
{
}

base::Error PhotosProviderService::Errors::make(Code code)
{
    // Any code other than invalidZoom, including a value outside the enum, yields the
    // invalidCoordinate error.
    switch (code) {
    case invalidZoom:
        return {kDomain, code, QCoreApplication::translate("Yestermap", "The map zoom can't be used for a request.")};
    case invalidCoordinate:
        break;
    }
    return {kDomain, invalidCoordinate, QCoreApplication::translate("Yestermap", "The map area can't be used for a request.")};
}

void PhotosProviderService::loadPhotos(int fromYear, int toYear, double maxLat, double maxLng, double minLat,
                                       double minLng, double zoom)
{
    YM_ASSERT_MAIN_THREAD();
    // The years are stored before the request, so later box-only calls reuse them.
    m_fromYear = fromYear;
    m_toYear = toYear;
    loadPhotos(maxLat, maxLng, minLat, minLng, zoom);
}

void PhotosProviderService::loadPhotos(double maxLat, double maxLng, double minLat, double minLng, double zoom)
{
    YM_ASSERT_MAIN_THREAD();
    // Empty options: zoom offset 0, and local work only from zoom 17 on.
    auto request = PhotosRequest::forBox(maxLat, maxLng, minLat, minLng, zoom, m_fromYear, m_toYear, {});
    if (!request) {
        m_error.onNext(Errors::make(request.error() == PhotosRequest::Fault::zoom ? Errors::invalidZoom
                                                                                   : Errors::invalidCoordinate));
        return;
    }

    // A reply that arrives after the provider is gone is dropped instead of reaching a destroyed
    // object.
    std::weak_ptr<PhotosProviderService> weakSelf = weak_from_this();
    m_networkLayer->send(std::make_shared<PhotosRequest>(std::move(*request)),
                         [weakSelf](base::Result<Response<PhotosResponseData>> reply) {
                             if (auto self = weakSelf.lock())
                                 self->handle(reply);
                         });
}

void PhotosProviderService::handle(const base::Result<Response<PhotosResponseData>>& reply)
{
    YM_ASSERT_MAIN_THREAD();
    if (!reply) {
        m_error.onNext(reply.error());
        return;
    }
    // A successful reply without a result counts as empty, so both streams are set to empty lists
    // and the earlier photos disappear.
    static const PhotosResponseData kNone;
    const PhotosResponseData& data = reply->result ? *reply->result : kNone;

    // Photos are published before clusters.
    m_visiblePhotos.onNext(photoItems(data.photos));

    QList<Cluster> clusters;
    clusters.reserve(data.clusters.size());
    // Clusters with fewer than two "geo" numbers are dropped; the rest keep their order.
    for (const auto& cluster : data.clusters) {
        if (auto item = makeClusterItem(cluster))
            clusters.append(*item);
    }
    m_visibleClusters.onNext(std::move(clusters));
}

} // namespace core
