#pragma once

#include "ContentDecoder.h"
#include "http/Errors.h"
#include "http/RequestHandle.h"
#include "http/Session.h"

#include <QNetworkReply>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <memory>

namespace http::detail {

// One running request: watches its reply, its time limits, its size limit and its redirects,
// and settles the outcome once.
class Transfer : public QObject {
public:
    Transfer(const SessionConfiguration& configuration, Session::Completion completion, QObject* parent);

    // The caller's handle, marked finished when the outcome settles.
    void setHandle(std::weak_ptr<RequestHandle> handle) { m_handle = std::move(handle); }

    // Starts watching `reply` (owned from now on), sent to `url` with the user-verified
    // redirect policy: each redirect is checked here before it is followed. With
    // `decodesContent` the request asked for compressed bodies itself (Qt then leaves them
    // alone), and the transfer undoes the reply's Content-Encoding, within the size limit.
    void watch(QNetworkReply* reply, const QUrl& url, bool decodesContent);

    // Ends the request with `code` unless it has already settled.
    void fail(ErrorCode code);

    bool isSettled() const { return m_settled; }

private:
    void onRedirected(const QUrl& target);
    void onMetaDataChanged();
    // Moves what the reply holds into m_data, decoded; false (and the transfer failed) past the
    // limit, before or after decoding, or on bytes that do not decode.
    bool readAvailable();
    void onReplyFinished();
    void settle(base::Result<Response> result);

    SessionConfiguration m_configuration;
    QPointer<QNetworkReply> m_reply;
    QUrl m_url;
    QByteArray m_data;
    qint64 m_received = 0; // bytes of the body as they came, before decoding
    bool m_decodesContent = false;
    std::unique_ptr<ContentDecoder> m_decoder;
    QTimer m_inactivity;
    QTimer m_resource;
    Session::Completion m_completion;
    std::weak_ptr<RequestHandle> m_handle;
    bool m_settled = false;
};

} // namespace http::detail
