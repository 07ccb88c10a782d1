#pragma once

#include <QByteArray>
#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QString>
#include <QUrl>

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

class QThread;

namespace testsupport {

// A small HTTP/1.1 server for tests, listening on a free port of a loopback address
// (127.0.0.1 unless told otherwise). It runs on a thread of its own, so a test may block its
// main thread and still be answered; handlers run on that thread. Every request is recorded as
// it arrived and answered with one reply, after which the connection is closed.
//
//     testsupport::LoopbackServer server;
//     server.setReply({.body = R"({"result":{}})"});
//     session.get(server.url("/api2"), ...);
//     server.requests().first().target  // "/api2"
//
// What a request is answered with, first match wins: the handler, if one is set; the reply
// routed to the request's path; the reply set for all requests; else 404 with an HTML page.
class LoopbackServer {
public:
    using Headers = QList<std::pair<QByteArray, QByteArray>>;

    struct Request {
        QByteArray requestLine;
        QByteArray method;
        QByteArray target; // as on the wire: path and query, still encoded
        Headers headers;
        QByteArray body;

        // The target's path and query text, both as on the wire.
        QString path() const;
        QString query() const;
        // First header named `name` (without case), or empty.
        QByteArray header(const QByteArray& name) const;
    };

    struct Reply {
        int status = 200;
        QByteArray contentType; // empty: no Content-Type header
        QByteArray body;
        // The body is sent in this many parts, with `pieceDelay` before each part after the first.
        int pieces = 1;
        std::chrono::milliseconds pieceDelay{0};
        bool announceLength = true; // false: chunked, without a Content-Length
        Headers headers;            // written after the server's own
        std::chrono::milliseconds delay{0}; // before anything is sent
        bool silent = false;        // read the request, never answer
        bool endless = false;       // after the head, a body that never ends (no length, no chunks)
        // An endless body stops after this many bytes and the connection is held open, so that
        // only the client can end the reply (0: it never stops).
        qint64 holdAfter = 0;
    };

    using Handler = std::function<Reply(const Request&)>;

    explicit LoopbackServer(const QHostAddress& address = QHostAddress::LocalHost);
    // A server on 127.0.0.1 answering every request through `handler`.
    explicit LoopbackServer(Handler handler);
    ~LoopbackServer();
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    void setHandler(Handler handler);
    void route(const QString& path, Reply reply);
    void setReply(Reply reply);

    quint16 port() const { return m_port; }
    // "http://<address>:<port>" without a trailing slash.
    QString baseAddress() const;
    QUrl url(const QString& pathAndQuery = QStringLiteral("/")) const;

    QList<Request> requests() const;
    // Requests whose path (without the query) is `path`.
    int requestCount(const QString& path) const;
    int connectionCount() const;
    // Bytes of every reply (heads and bodies) that went out to the peers so far.
    qint64 bytesWritten() const;
    // Blocks the calling thread (its event loop stands still, as under a heavy load) while the
    // server goes on writing, until it has written `bytes` in all or has written nothing for
    // `quiet` (its peer takes no more). Returns bytesWritten() then.
    qint64 waitWhileWriting(qint64 bytes, std::chrono::milliseconds quiet = std::chrono::milliseconds(500)) const;
    // Bytes of endless bodies that the system took from the server's sockets so far: what the
    // peers read, and what waits in the sockets' buffers.
    qint64 endlessBytesSent() const;

private:
    class Listener;

    // Records `request` and picks its reply (on the server's thread).
    Reply take(const Request& request);

    QHostAddress m_address;
    std::unique_ptr<QThread> m_thread;
    Listener* m_listener = nullptr; // lives on m_thread
    quint16 m_port = 0;

    mutable std::mutex m_mutex;
    Handler m_handler;
    QHash<QString, Reply> m_routes;
    std::optional<Reply> m_reply;
    QList<Request> m_requests;
    int m_connections = 0;
    qint64 m_bytesWritten = 0; // every reply's head and body, as the system took them
    qint64 m_endlessBytes = 0; // endless bodies only, without their heads
};

// A loopback port with nothing listening on it (bound for a moment, then released).
quint16 closedLoopbackPort();

} // namespace testsupport
