#include "Transfer.h"

#include <QCoreApplication>

#include <algorithm>
#include <climits>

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

} // namespace

Transfer::Transfer(const SessionConfiguration& configuration, Session::Completion completion, QObject* parent)
    : QObject(parent), completion_(std::move(completion))
{
    inactivity_.setSingleShot(true);
    inactivity_.setInterval(timerInterval(configuration.requestTimeout));
    resource_.setSingleShot(true);
    resource_.setInterval(timerInterval(configuration.resourceTimeout));
    connect(&inactivity_, &QTimer::timeout, this, [this] { fail(ErrorCode::TimedOut); });
    connect(&resource_, &QTimer::timeout, this, [this] { fail(ErrorCode::TimedOut); });
}

void Transfer::watch(QNetworkReply* reply)
{
    reply_ = reply;
    const auto activity = [this] { inactivity_.start(); };
    connect(reply, &QNetworkReply::socketStartedConnecting, this, activity);
    connect(reply, &QNetworkReply::requestSent, this, activity);
    connect(reply, &QNetworkReply::uploadProgress, this, activity);
    connect(reply, &QNetworkReply::metaDataChanged, this, activity);
    connect(reply, &QNetworkReply::downloadProgress, this, activity);
    connect(reply, &QNetworkReply::readyRead, this, activity);
    connect(reply, &QNetworkReply::finished, this, &Transfer::onReplyFinished);
    inactivity_.start();
    resource_.start();
}

void Transfer::fail(ErrorCode code)
{
    settle(base::failure(makeError(code)));
}

void Transfer::onReplyFinished()
{
    const QNetworkReply::NetworkError error = reply_->error();
    const QVariant status = reply_->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (status.isValid() && carriesHttpReply(error))
        settle(Response{status.toInt(), reply_->readAll(), reply_->rawHeaderPairs()});
    else
        fail(errorCodeFor(error));
}

void Transfer::settle(base::Result<Response> result)
{
    if (settled_)
        return;
    settled_ = true;
    inactivity_.stop();
    resource_.stop();
    if (reply_) {
        disconnect(reply_, nullptr, this, nullptr);
        if (!reply_->isFinished())
            reply_->abort();
        reply_->deleteLater();
    }
    if (auto handle = handle_.lock())
        handle->markFinished();
    // Delivered from the event loop so that no completion runs inside the call that caused it.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [completion = std::move(completion_), result = std::move(result)] {
            if (completion)
                completion(result);
        },
        Qt::QueuedConnection);
    deleteLater();
}

} // namespace http::detail
