#include "Transfer.h"

#include "http/AddressRules.h"

#include <QCoreApplication>

#include <algorithm>
#include <climits>
#include <utility>

namespace http::detail {

namespace {

std::chrono::milliseconds timerInterval(std::chrono::milliseconds limit)
{
    // QTimer counts in int milliseconds; longer limits are cut to the longest it can wait.
    return std::clamp(limit, std::chrono::milliseconds(0), std::chrono::milliseconds(INT_MAX));
}

// True when the reply carries a complete HTTP answer, whatever its status; QtNetwork
// reports 4xx and 5xx statuses as errors of these ranges.
bool carriesHttpReply(QNetworkReply::NetworkError error)
{
    return error == QNetworkReply::NoError
        || (error >= QNetworkReply::ContentAccessDenied && error <= QNetworkReply::UnknownContentError)
        || error == QNetworkReply::ProtocolInvalidOperationError
        || (error >= QNetworkReply::InternalServerError && error <= QNetworkReply::UnknownServerError);
}

ErrorCode errorCodeFor(QNetworkReply::NetworkError error)
{
    switch (error) {
    case QNetworkReply::OperationCanceledError:
        return ErrorCode::Cancelled;
    case QNetworkReply::TimeoutError:
    case QNetworkReply::ProxyTimeoutError:
        return ErrorCode::TimedOut;
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::ProxyConnectionRefusedError:
        return ErrorCode::CannotConnect;
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::ProxyNotFoundError:
        return ErrorCode::HostNotFound;
    case QNetworkReply::RemoteHostClosedError:
    case QNetworkReply::ProxyConnectionClosedError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
        return ErrorCode::ConnectionLost;
    case QNetworkReply::ProtocolUnknownError:
        return ErrorCode::BadURL;
    default:
        return ErrorCode::Other;
    }
}

// How much of a reply Qt may hold before it stops reading from the socket until we have
// taken what it holds: keeps an endless or oversized reply from piling up unread.
constexpr qint64 kReadBufferSize = 256 * 1024;

} // namespace

Transfer::Transfer(const SessionConfiguration& configuration, Session::Completion completion, QObject* parent)
    : QObject(parent), m_configuration(configuration), m_completion(std::move(completion))
{
    m_inactivity.setSingleShot(true);
    m_inactivity.setInterval(timerInterval(configuration.requestTimeout));
    m_resource.setSingleShot(true);
    m_resource.setInterval(timerInterval(configuration.resourceTimeout));
    connect(&m_inactivity, &QTimer::timeout, this, [this] { fail(ErrorCode::TimedOut); });
    connect(&m_resource, &QTimer::timeout, this, [this] { fail(ErrorCode::TimedOut); });
}

void Transfer::watch(QNetworkReply* reply, const QUrl& url, bool decodesContent)
{
    m_reply = reply;
    m_url = url;
    m_decodesContent = decodesContent;
    const qint64 readBufferSize = std::min(kReadBufferSize, m_configuration.maximumReplySize + 1);
    reply->setReadBufferSize(readBufferSize);
    // Qt hands the limit to its network thread only once the request has started there. A
    // request without a body starts inside the call that made it; one with a body starts on the
    // next turn of the event loop, after this call, and would read unthrottled. Setting it again
    // once that start has run holds every request to the limit.
    QMetaObject::invokeMethod(
        this, [reply = m_reply, readBufferSize] { if (reply) reply->setReadBufferSize(readBufferSize); }, Qt::QueuedConnection);
    const auto activity = [this] { m_inactivity.start(); };
    connect(reply, &QNetworkReply::socketStartedConnecting, this, activity);
    connect(reply, &QNetworkReply::requestSent, this, activity);
    connect(reply, &QNetworkReply::uploadProgress, this, activity);
    connect(reply, &QNetworkReply::metaDataChanged, this, activity);
    connect(reply, &QNetworkReply::downloadProgress, this, activity);
    connect(reply, &QNetworkReply::readyRead, this, activity);
    connect(reply, &QNetworkReply::redirected, this, &Transfer::onRedirected);
    connect(reply, &QNetworkReply::metaDataChanged, this, &Transfer::onMetaDataChanged);
    connect(reply, &QNetworkReply::readyRead, this, &Transfer::readAvailable);
    connect(reply, &QNetworkReply::finished, this, &Transfer::onReplyFinished);
    m_inactivity.start();
    m_resource.start();
}

void Transfer::fail(ErrorCode code)
{
    settle(base::failure(makeError(code)));
}

void Transfer::onRedirected(const QUrl& target)
{
    const QUrl next = m_url.resolved(target);
    if (m_configuration.redirectPolicy == RedirectPolicy::Refuse || !isSameOrigin(m_url, next))
        return fail(ErrorCode::RedirectRefused);
    if (m_configuration.requiresSecureConnection && !isSecureOrLoopback(next))
        return fail(ErrorCode::SecureConnectionRequired);
    m_url = next;
    // The redirect's own body is not part of the reply.
    m_data.clear();
    m_received = 0;
    m_decoder.reset();
    m_reply->redirectAllowed();
}

void Transfer::onMetaDataChanged()
{
    const QVariant announced = m_reply->header(QNetworkRequest::ContentLengthHeader);
    if (announced.isValid() && announced.toLongLong() > m_configuration.maximumReplySize)
        fail(ErrorCode::ReplyTooLarge);
}

bool Transfer::readAvailable()
{
    if (m_settled)
        return false;
    const qint64 limit = m_configuration.maximumReplySize;
    const qint64 available = m_reply->bytesAvailable();
    if (m_received + available > limit) {
        fail(ErrorCode::ReplyTooLarge);
        return false;
    }
    if (available <= 0)
        return true;
    const QByteArray bytes = m_reply->read(available);
    if (m_received == 0 && m_decodesContent)
        m_decoder = ContentDecoder::forEncoding(m_reply->rawHeader("Content-Encoding"));
    m_received += bytes.size();
    if (!m_decoder) {
        m_data += bytes;
        return true;
    }
    switch (m_decoder->decode(bytes, m_data, limit)) {
    case ContentDecoder::Status::Ok:
        return true;
    case ContentDecoder::Status::TooLarge:
        fail(ErrorCode::ReplyTooLarge);
        return false;
    case ContentDecoder::Status::Corrupt:
        break;
    }
    fail(ErrorCode::Other);
    return false;
}

void Transfer::onReplyFinished()
{
    if (!readAvailable())
        return;
    if (m_decoder && !m_decoder->isComplete())
        return fail(ErrorCode::Other); // the encoded body broke off
    const QNetworkReply::NetworkError error = m_reply->error();
    const QVariant status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (status.isValid() && carriesHttpReply(error))
        settle(Response{status.toInt(), std::exchange(m_data, {}), m_reply->rawHeaderPairs()});
    else
        fail(errorCodeFor(error));
}

void Transfer::settle(base::Result<Response> result)
{
    if (m_settled)
        return;
    m_settled = true;
    m_inactivity.stop();
    m_resource.stop();
    if (m_reply) {
        disconnect(m_reply, nullptr, this, nullptr);
        if (!m_reply->isFinished())
            m_reply->abort();
        m_reply->deleteLater();
    }
    if (auto handle = m_handle.lock())
        handle->markFinished();
    // Delivered from the event loop so that no completion runs inside the call that caused it.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [completion = std::move(m_completion), result = std::move(result)] {
            if (completion)
                completion(result);
        },
        Qt::QueuedConnection);
    deleteLater();
}

} // namespace http::detail
