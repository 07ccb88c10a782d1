/*
 * Sends requests through one QNetworkAccessManager on the main thread. Each send makes a Transfer,
 * parented to the manager, which owns the reply and settles the outcome, and returns a
 * RequestHandle whose cancel fails that transfer with Cancelled. Requests are checked before they
 * go out. A failed check still returns a handle, and the completion then arrives through the
 * transfer's settle like any other outcome. Destroying the session fails every transfer still
 * running.
 */
#include "http/Session.h"

#include "Transfer.h"
#include "dispatch/ThreadChecks.h"
#include "http/AddressRules.h"

#include <QNetworkAccessManager>
#include <QNetworkRequest>

#include <algorithm>

namespace http {

namespace detail {

class SessionPrivate {
public:
    explicit SessionPrivate(SessionConfiguration c) : configuration(c) {}

    ~SessionPrivate()
    {
        // This runs before the members are destroyed, so each transfer, a child of manager, is
        // still alive to fail with Cancelled and queue its completion.
        for (const QPointer<Transfer>& transfer : std::as_const(transfers)) {
            if (transfer)
                transfer->fail(ErrorCode::Cancelled);
        }
    }

    SessionConfiguration configuration;
    QNetworkAccessManager manager;
    // A QPointer turns null once its transfer has deleted itself after settling.
    QList<QPointer<Transfer>> transfers;
};

} // namespace detail

namespace {

bool isUsableUrl(const QUrl& url)
{
    const QString scheme = url.scheme();
    return url.isValid() && (scheme == u"http" || scheme == u"https") && !url.host().isEmpty();
}

QUrl withQuery(QUrl url, const QueryItems& query)
{
    if (query.isEmpty())
        return url;
    QByteArray encoded;
    // An existing query stays in front: "a=1" with {b: 2} gives "a=1&b=2".
    if (url.hasQuery())
        encoded = url.query(QUrl::FullyEncoded).toLatin1() + '&';
    encoded += encodeQuery(query);
    // The text is already fully encoded; strict mode keeps every escape as written.
    url.setQuery(QString::fromLatin1(encoded), QUrl::StrictMode);
    return url;
}

// The encodings the transfer undoes itself. Naming them in the request keeps Qt from decoding
// on its own, which it does without regard to the reply's size limit.
const QByteArray kAcceptEncoding = QByteArrayLiteral("gzip, deflate");

bool namesAcceptEncoding(const Request& request)
{
    return std::any_of(request.headers.cbegin(), request.headers.cend(),
                       [](const auto& header) { return header.first.compare("Accept-Encoding", Qt::CaseInsensitive) == 0; });
}

QNetworkRequest networkRequest(const Request& request, const QUrl& url, CachePolicy cachePolicy)
{
    QNetworkRequest result(url);
    for (const auto& [name, value] : request.headers)
        result.setRawHeader(name, value);
    // A caller who names Accept-Encoding keeps it, and send then leaves decoding off for that
    // transfer.
    if (!namesAcceptEncoding(request))
        result.setRawHeader("Accept-Encoding", kAcceptEncoding);
    result.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    // Every redirect is put to the transfer, which follows only those the session allows.
    result.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);
    // A reload always goes to the network and saves nothing in the cache. Otherwise the network is
    // preferred and the reply may be cached.
    const bool reload = cachePolicy == CachePolicy::ReloadIgnoringLocalCacheData;
    result.setAttribute(QNetworkRequest::CacheLoadControlAttribute,
                        reload ? QNetworkRequest::AlwaysNetwork : QNetworkRequest::PreferNetwork);
    result.setAttribute(QNetworkRequest::CacheSaveControlAttribute, !reload);
    return result;
}

} // namespace

Session::Session(SessionConfiguration configuration) : m_d(std::make_unique<detail::SessionPrivate>(configuration))
{
    YM_ASSERT_MAIN_THREAD();
}

Session::~Session() = default;

const SessionConfiguration& Session::configuration() const
{
    return m_d->configuration;
}

std::shared_ptr<RequestHandle> Session::get(const QUrl& url, const QueryItems& query, Completion completion)
{
    Request request;
    request.url = url;
    request.query = query;
    return send(request, std::move(completion));
}

std::shared_ptr<RequestHandle> Session::send(const Request& request, Completion completion)
{
    YM_ASSERT_MAIN_THREAD();
    // Drops the entries of transfers that have already been deleted, so the list does not grow
    // with every request.
    m_d->transfers.removeAll(nullptr);

    auto* transfer = new detail::Transfer(m_d->configuration, std::move(completion), &m_d->manager);
    // The handle holds only a QPointer, so a cancel after the transfer is gone does nothing.
    auto handle = std::make_shared<RequestHandle>([weak = QPointer<detail::Transfer>(transfer)] {
        if (weak)
            weak->fail(ErrorCode::Cancelled);
    });
    // The transfer marks this handle finished when it settles.
    transfer->setHandle(handle);
    m_d->transfers.append(transfer);

    const QUrl url = withQuery(request.url, request.query);
    // The scheme and host are checked on the address as given, and validity is checked again after
    // the query is merged in.
    if (!isUsableUrl(request.url) || !url.isValid()) {
        transfer->fail(ErrorCode::BadURL);
        return handle;
    }
    if (request.method.isEmpty()) {
        transfer->fail(ErrorCode::Other);
        return handle;
    }
    // When the configuration requires it, an address that fails isSecureOrLoopback is refused
    // before anything is sent.
    if (m_d->configuration.requiresSecureConnection && !isSecureOrLoopback(url)) {
        transfer->fail(ErrorCode::SecureConnectionRequired);
        return handle;
    }
    const QNetworkRequest outgoing = networkRequest(request, url, m_d->configuration.cachePolicy);
    // An empty body is sent with no body argument at all.
    QNetworkReply* reply = request.body.isEmpty()
        ? m_d->manager.sendCustomRequest(outgoing, request.method)
        : m_d->manager.sendCustomRequest(outgoing, request.method, request.body);
    // The transfer undoes Content-Encoding only when the session added Accept-Encoding itself.
    transfer->watch(reply, url, !namesAcceptEncoding(request));
    return handle;
}

} // namespace http
