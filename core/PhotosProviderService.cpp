#include "core/PhotosProviderService.h"

#include "core/PhotoItemConversion.h"

#include <QCoreApplication>

#include <cmath>

namespace core {

PhotosProviderService::PhotosProviderService(std::shared_ptr<NetworkLayer> networkLayer)
    : m_networkLayer(std::move(networkLayer))
{
}

std::optional<qint64> PhotosProviderService::requestZoom(double zoom)
{
    if (!std::isfinite(zoom))
        return std::nullopt;
    const double rounded = std::round(zoom);  // halves away from zero
    // 2^63 itself does not fit; everything below it does.
    if (rounded >= 0x1.0p63 || rounded < -0x1.0p63)
        return std::nullopt;
    return static_cast<qint64>(rounded);
}

QList<QList<double>> PhotosProviderService::ring(double maxLat, double maxLng, double minLat, double minLng)
{
    return {{maxLng, maxLat}, {minLng, maxLat}, {minLng, minLat}, {maxLng, minLat}, {maxLng, maxLat}};
}

void PhotosProviderService::loadPhotos(int fromYear, int toYear, double maxLat, double maxLng, double minLat,
                                       double minLng, double zoom)
{
    m_fromYear = fromYear;
    m_toYear = toYear;
    loadPhotos(maxLat, maxLng, minLat, minLng, zoom);
}

void PhotosProviderService::loadPhotos(double maxLat, double maxLng, double minLat, double minLng, double zoom)
{
    const auto roundedZoom = requestZoom(zoom);
    if (!roundedZoom) {
        m_error.onNext(base::Error(Errors::kDomain, Errors::invalidZoom,
                                  QCoreApplication::translate("Yestermap", "The map zoom can't be used for a request.")));
        return;
    }
    for (double coordinate : {maxLat, maxLng, minLat, minLng}) {
        if (!std::isfinite(coordinate)) {
            m_error.onNext(base::Error(Errors::kDomain, Errors::invalidCoordinate,
                                      QCoreApplication::translate("Yestermap", "The map area can't be used for a request.")));
            return;
        }
    }

    auto request = std::make_shared<PhotosRequest>();
    request->m_path = QStringLiteral("photo.getByBounds");
    request->zoom = *roundedZoom;
    request->geometry = ring(maxLat, maxLng, minLat, minLng);
    request->year = m_fromYear;
    request->year2 = m_toYear;

    std::weak_ptr<PhotosProviderService> weakSelf = weak_from_this();
    m_networkLayer->send(std::move(request), [weakSelf](base::Result<Response<PhotosResponseData>> reply) {
        if (auto self = weakSelf.lock())
            self->handle(reply);
    });
}

void PhotosProviderService::handle(const base::Result<Response<PhotosResponseData>>& reply)
{
    if (!reply) {
        m_error.onNext(reply.error());
        return;
    }
    const PhotosResponseData data = reply->result.value_or(PhotosResponseData{});

    m_visiblePhotos.onNext(photoItems(data.photos));

    QList<Cluster> clusters;
    clusters.reserve(data.clusters.size());
    for (const auto& cluster : data.clusters) {
        if (auto item = makeClusterItem(cluster))
            clusters.append(*item);
    }
    m_visibleClusters.onNext(std::move(clusters));
}

} // namespace core
