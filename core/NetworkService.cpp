/*
 * Sends archive photo requests over one session to a single fixed address, keeping one handle per
 * request path so that a newer request on the same path cancels the older one. Replies are decoded
 * into the archive's envelope and turned into a result or an error; cancelled requests report
 * nothing.
 */
#include "core/NetworkService.h"

#include "core/ArchiveReplyDecoder.h"
#include "core/Config/BuildSettings.h"
#include "dispatch/ThreadChecks.h"
#include "http/Errors.h"

#include <QCoreApplication>

namespace core {

http::SessionConfiguration NetworkService::archiveConfiguration()
{
    http::SessionConfiguration configuration;
    configuration.requestTimeout = std::chrono::seconds(30);
    configuration.resourceTimeout = std::chrono::seconds(30);
    configuration.cachePolicy = http::CachePolicy::ReloadIgnoringLocalCacheData;
    // A dense city at zoom 17 on a large window answers with tens of megabytes.
    configuration.maximumReplySize = 64LL * 1024 * 1024;
    return configuration;
}

namespace {

const QString& unknownErrorText()
{
    static const QString text = QCoreApplication::translate("Yestermap", "Unknown error. Try again later");
    return text;
}

base::Error decodingError()
{
    return base::Error(NetworkService::kDecodingDomain, 1,
                       QCoreApplication::translate("Yestermap", "The data couldn’t be read because it isn’t in the correct format."));
}

} // namespace

NetworkService::NetworkService()
    : NetworkService(BuildSettings::archiveBaseAddress(), BuildSettings::archiveApiPath())
{
}

NetworkService::NetworkService(QString baseAddress, QString apiPath)
    : NetworkService(std::move(baseAddress), std::move(apiPath), archiveConfiguration())
{
}

// For example, base B and path P give B/P. The request's own path only decides which earlier
// request is cancelled; it does not change the address.
NetworkService::NetworkService(QString baseAddress, QString apiPath, const http::SessionConfiguration& configuration)
    : m_address(QStringLiteral("%1/%2").arg(baseAddress, apiPath)), m_session(configuration)
{
}

void NetworkService::send(std::shared_ptr<PhotosRequest> request, Completion completion)
{
    // m_requests is not locked, so send must stay on the main thread.
    YM_ASSERT_MAIN_THREAD();
    const QString path = request->path();
    if (auto previous = m_requests.value(path))
        previous->cancel();

    http::QueryItems query;
    if (const auto parameters = request->parameters()) {
        // Each parameter value is sent as its toString() text.
        for (auto it = parameters->cbegin(); it != parameters->cend(); ++it)
            query.append({it.key(), it.value().toString()});
    }

    std::weak_ptr<NetworkService> weakSelf = weak_from_this();
    auto handle = m_session.get(QUrl(m_address), query,
                               [weakSelf, completion = std::move(completion)](base::Result<http::Response> reply) {
        if (!reply) {
            // Cancellation, including by a newer request on the same path, ends silently.
            if (!http::isCancelled(reply.error()))
                completion(base::failure(reply.error()));
            return;
        }
        // A reply that arrives after the service is gone is dropped without a completion.
        if (weakSelf.expired())
            return;
        completion(decode(reply->data));
    });
    // Replaces the handle of the previous request on this path.
    m_requests.insert(path, std::move(handle));
}

base::Result<Response<PhotosResponseData>> NetworkService::decode(const QByteArray& data)
{
    auto envelope = ArchiveReplyDecoder::decode(data);
    if (!envelope)
        return base::failure(decodingError());
    // A reported error message wins even when a result came with it; when neither is present, the
    // generic unknown-error text is used.
    if (envelope->errorMessage)
        return base::failure(NetworkError::make(*envelope->errorMessage));
    if (!envelope->result)
        return base::failure(NetworkError::make(unknownErrorText()));
    return Response<PhotosResponseData>{std::move(envelope->result), std::nullopt};
}

} // namespace core
