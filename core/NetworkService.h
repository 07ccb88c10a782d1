#pragma once

#include "core/NetworkLayer.h"
#include "http/Session.h"

#include <QByteArray>
#include <QHash>

namespace core {

class NetworkService final : public NetworkLayer, public std::enable_shared_from_this<NetworkService> {
public:
    // A failure the archive reported, or no usable reply at all.
    struct NetworkError {
        static inline const QString kDomain = QStringLiteral("NetworkService.NetworkError");
        static base::Error make(const QString& message) { return base::Error(kDomain, 0, message); }
    };

    NetworkService();
    // The request address is `baseAddress` + "/" + `apiPath`; the session uses `configuration`
    // (30 s time-outs and no local cache unless given).
    NetworkService(QString baseAddress, QString apiPath);
    NetworkService(QString baseAddress, QString apiPath, const http::SessionConfiguration& configuration);

    // The configuration archive requests use: 30 s request and resource time-outs, no local cache.
    static http::SessionConfiguration archiveConfiguration();

    void send(std::shared_ptr<PhotosRequest> request, Completion completion) override;

    // Decodes a reply body into the envelope's outcome (exposed for tests and benchmarks).
    static base::Result<Response<PhotosResponseData>> decode(const QByteArray& data);

    static inline const QString kDecodingDomain = QStringLiteral("NetworkService.DecodingError");

private:
    QString m_address;
    http::Session m_session;
    QHash<QString, std::shared_ptr<http::RequestHandle>> m_requests;
};

} // namespace core
