#pragma once

#include "base/Result.h"
#include "http/Request.h"
#include "http/RequestHandle.h"
#include "http/Response.h"
#include "http/SessionConfiguration.h"

#include <QUrl>

#include <functional>
#include <memory>

namespace http {

namespace detail {
class SessionPrivate;
}

// An HTTP client over Qt's network access manager.
//
// Create and use it on the main thread. Completions run on the main thread, later than
// the call that started the request, and at most once. Any HTTP status that comes with
// a reply is a success (the caller judges the status); transfer failures are errors of
// kErrorDomain. Destroying the session cancels its running requests (their completions
// receive Cancelled).
//
// The session sends the request's own headers plus the few that the HTTP stack always
// writes (Host, Content-Length, Connection, Accept-Encoding, Accept-Language, User-Agent).
// It speaks HTTP/1.1 only. It follows a redirect only as the configuration's redirect policy
// allows (by default within the same scheme, host and port), so the request's headers and
// body never reach a host the caller did not address. Reply bodies are held up to the
// configuration's maximumReplySize, whatever the method, as the bytes arrive: a gzip or deflate
// body (asked for unless the request names its own Accept-Encoding, whose replies come as
// sent) is decoded here and held to the limit before and after decoding.
class Session {
public:
    using Completion = std::function<void(base::Result<Response>)>;

    explicit Session(SessionConfiguration configuration = {});
    ~Session();

    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // GET `url` with `query` appended to the URL's own query.
    std::shared_ptr<RequestHandle> get(const QUrl& url, const QueryItems& query, Completion completion);

    std::shared_ptr<RequestHandle> send(const Request& request, Completion completion);

    const SessionConfiguration& configuration() const;

private:
    std::unique_ptr<detail::SessionPrivate> m_d;
};

} // namespace http
