#pragma once

#include "http/Errors.h"
#include "http/RequestHandle.h"
#include "http/Session.h"

#include <QNetworkReply>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <memory>

namespace http::detail {

// One running request: watches its reply and time limits and settles the outcome once.
class Transfer : public QObject {
public:
    Transfer(const SessionConfiguration& configuration, Session::Completion completion, QObject* parent);

    // The caller's handle, marked finished when the outcome settles.
    void setHandle(std::weak_ptr<RequestHandle> handle) { m_handle = std::move(handle); }

    // Starts watching `reply` (owned from now on).
    void watch(QNetworkReply* reply);

    // Ends the request with `code` unless it has already settled.
    void fail(ErrorCode code);

    bool isSettled() const { return m_settled; }

private:
    void onReplyFinished();
    void settle(base::Result<Response> result);

    QPointer<QNetworkReply> m_reply;
    QTimer m_inactivity;
    QTimer m_resource;
    Session::Completion m_completion;
    std::weak_ptr<RequestHandle> m_handle;
    bool m_settled = false;
};

} // namespace http::detail
