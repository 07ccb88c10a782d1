/*
 * Declares the network-backed photos provider: the stored year range, an error stream without
 * replay and two replaying list streams, with loading and reply handling defined beside it. The
 * provider must be owned by a shared_ptr, because replies find it again through weak_from_this,
 * which is empty otherwise.
 */
#pragma once

#include "core/PhotosProviderLayer.h"
#include "reactive/BehaviorSubject.h"
#include "reactive/PublishSubject.h"

#include <optional>

namespace core {

class PhotosProviderService final : public PhotosProviderLayer,
                                    public std::enable_shared_from_this<PhotosProviderService> {
public:
    // Requests this provider refuses to send.
    struct Errors {
        // Domain of every error that make() returns.
        static inline const QString kDomain = QStringLiteral("PhotosProviderService.Errors");
        enum Code { invalidZoom = 1, invalidCoordinate = 2 };
        static base::Error make(Code code);
    };

    explicit PhotosProviderService(std::shared_ptr<NetworkLayer> networkLayer);

    int fromYear() const override { return m_fromYear; }
    int toYear() const override { return m_toYear; }
    rx::Observable<base::Error> error() const override { return m_error.asObservable(); }
    rx::Observable<QList<Photo>> visiblePhotos() const override { return m_visiblePhotos.asObservable(); }
    rx::Observable<QList<Cluster>> visibleClusters() const override { return m_visibleClusters.asObservable(); }

    void loadPhotos(double maxLat, double maxLng, double minLat, double minLng, double zoom) override;
    void loadPhotos(int fromYear, int toYear, double maxLat, double maxLng, double minLat, double minLng,
                    double zoom) override;

private:
    void handle(const base::Result<Response<PhotosResponseData>>& reply);

    std::shared_ptr<NetworkLayer> m_networkLayer;
    // The range every request uses until the year overload of loadPhotos replaces it.
    int m_fromYear = 1826;
    int m_toYear = 2000;
    // An error reaches only the subscribers present when it is sent.
    rx::PublishSubject<base::Error> m_error;
    // Both lists start empty, so a new subscriber gets an empty list before any reply.
    rx::BehaviorSubject<QList<Photo>> m_visiblePhotos{QList<Photo>{}};
    rx::BehaviorSubject<QList<Cluster>> m_visibleClusters{QList<Cluster>{}};
};

} // namespace core
