/*
 * Serves canned HTTP/1.1 replies on a loopback port for tests, from a QTcpServer that lives on its
 * own thread. The listener buffers each connection's bytes until parseRequest finds a full
 * request, records it, and asks take() for a reply: the handler, else a route by path, else the
 * default reply, else 404. It then writes the reply whole, in timed pieces, or as an endless
 * stream. Settings and counters are shared with the test thread under m_mutex, so tests may change
 * replies and read requests and byte counts while the server runs.
 */
#include "LoopbackServer.h"

#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <memory>
#include <thread>

namespace testsupport {

namespace {

// 64 KiB, the size of each write of an endless body.
constexpr qsizetype kEndlessChunk = 64 * 1024;

// Parses a complete head and body out of `buffer`; false while more bytes are needed.
bool parseRequest(const QByteArray& buffer, LoopbackServer::Request& out)
{
    // No blank line yet, so the head is still incomplete.
    const qsizetype headEnd = buffer.indexOf("\r\n\r\n");
    if (headEnd < 0)
        return false;
    // Lines are split on '\n' and trimmed, which drops each '\r'. For example, "GET /a?b=1
    // HTTP/1.1" gives method "GET" and target "/a?b=1".
    const QList<QByteArray> lines = buffer.left(headEnd).split('\n');
    out = {};
    out.requestLine = lines.value(0).trimmed();
    const QList<QByteArray> parts = out.requestLine.split(' ');
    out.method = parts.value(0);
    out.target = parts.value(1);
    qsizetype contentLength = 0;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines[i].trimmed();
        const qsizetype colon = line.indexOf(':');
        // Lines without a colon, or starting with one, are skipped.
        if (colon <= 0)
            continue;
        const QByteArray name = line.left(colon).trimmed();
        const QByteArray value = line.mid(colon + 1).trimmed();
        out.headers.append({name, value});
        // Without this header the body is empty; the last Content-Length seen wins.
        if (name.compare("content-length", Qt::CaseInsensitive) == 0)
            contentLength = value.toLongLong();
    }
    const qsizetype bodyStart = headEnd + 4;
    // A body shorter than announced means more bytes are still on their way.
    if (buffer.size() - bodyStart < contentLength)
        return false;
    out.body = buffer.mid(bodyStart, contentLength);
    return true;
}

QByteArray head(const LoopbackServer::Reply& reply)
{
    // Any status other than 200 gets the generic reason "Status".
    QByteArray text = "HTTP/1.1 " + QByteArray::number(reply.status) + (reply.status == 200 ? " OK" : " Status") + "\r\n";
    if (!reply.contentType.isEmpty())
        text += "Content-Type: " + reply.contentType + "\r\n";
    // An endless body has neither: it would end with the connection.
    if (!reply.endless && reply.announceLength)
        text += "Content-Length: " + QByteArray::number(reply.body.size()) + "\r\n";
    // Without a length the body is sent as chunks, which sendInPieces then encodes.
    if (!reply.endless && !reply.announceLength)
        text += "Transfer-Encoding: chunked\r\n";
    for (const auto& [name, value] : reply.headers)
        text += name + ": " + value + "\r\n";
    // Every reply closes its connection, so each request arrives on a connection of its own.
    return text + "Connection: close\r\n\r\n";
}

QByteArray chunk(const QByteArray& data)
{
    // Size in hex: 26 bytes give "1a\r\n" + data + "\r\n", and empty data gives "0\r\n\r\n", the
    // end of a chunked body.
    return QByteArray::number(data.size(), 16) + "\r\n" + data + "\r\n";
}

// Keeps the socket's send buffer filled until the peer goes away, or until `limit` bytes are out
// (0: no limit), after which the connection is held open; the bytes of the body that the system
// took are counted through `sent`. The body has neither a length nor chunks: it would end with
// the connection. (Qt's reader of chunked bodies stalls for seconds at a time against a sender
// that waits for it, which would only slow the tests.)
void streamEndlessly(QTcpSocket* socket, qint64 limit, std::function<void(qint64)> sent)
{
    const QByteArray piece(kEndlessChunk, 'x');
    auto queued = std::make_shared<qint64>(0);
    // Tops up while fewer than four pieces (256 KiB) wait to go out. With a limit, the last piece
    // is cut so that exactly limit bytes are queued, e.g. a limit of 100000 gives 65536 then
    // 34464.
    const auto refill = [socket, piece, limit, queued] {
        while (socket->state() == QAbstractSocket::ConnectedState && socket->bytesToWrite() < 4 * kEndlessChunk
               && (limit == 0 || *queued < limit)) {
            const qint64 size = limit == 0 ? kEndlessChunk : std::min<qint64>(kEndlessChunk, limit - *queued);
            *queued += socket->write(piece.constData(), size);
        }
    };
    // The head was written before the body: its bytes are not counted.
    auto head = std::make_shared<qint64>(socket->bytesToWrite());
    // bytesWritten reports the head's bytes first. With a 120-byte head, a report of 65656 counts
    // 65536 body bytes and leaves *head at 0.
    QObject::connect(socket, &QTcpSocket::bytesWritten, socket, [refill, sent, head](qint64 bytes) {
        const qint64 body = std::max<qint64>(0, bytes - *head);
        *head = std::max<qint64>(0, *head - bytes);
        sent(body);
        refill();
    });
    // Starts the first fill; later fills follow each bytesWritten.
    refill();
}

void sendInPieces(QTcpSocket* socket, const LoopbackServer::Reply& reply)
{
    const int pieces = std::max(1, reply.pieces);
    // Pieces are rounded up: a 10-byte body in 3 pieces gives 4, 4 and 2 bytes.
    const qsizetype pieceSize = std::max<qsizetype>(1, (reply.body.size() + pieces - 1) / pieces);
    // The socket deletes itself on disconnect, so delayed sends check the guard first.
    QPointer<QTcpSocket> guarded(socket);
    for (int i = 0; i <= pieces; ++i) {
        // The extra pass i == pieces sends no data; it ends the body and closes the connection.
        const bool last = i == pieces;
        const QByteArray part = last ? QByteArray() : reply.body.mid(i * pieceSize, pieceSize);
        // Pieces past the body's end are skipped: a 2-byte body in 3 pieces gets pieces of 1 byte
        // and an empty third.
        if (!last && part.isEmpty())
            continue;
        auto send = [guarded, part, last, chunked = !reply.announceLength] {
            if (!guarded || guarded->state() != QAbstractSocket::ConnectedState)
                return;
            if (chunked)
                guarded->write(chunk(part));
            else
                guarded->write(part);
            if (last) {
                guarded->flush();
                guarded->disconnectFromHost();
            }
        };
        // Piece i waits i * pieceDelay; the closing pass shares the last piece's delay.
        const auto delay = reply.pieceDelay * std::min(i, pieces - 1);
        if (delay.count() == 0)
            send();
        else
            QTimer::singleShot(delay, socket, send);
    }
}

void respond(QTcpSocket* socket, const LoopbackServer::Reply& reply, const std::function<void(qint64)>& endlessSent)
{
    if (socket->state() != QAbstractSocket::ConnectedState)
        return;
    // The head goes out first, so that streamEndlessly can tell its bytes from the body's.
    socket->write(head(reply));
    if (reply.endless)
        streamEndlessly(socket, reply.holdAfter, endlessSent);
    else
        sendInPieces(socket, reply);
}

} // namespace

class LoopbackServer::Listener : public QTcpServer {
public:
    explicit Listener(LoopbackServer* owner) : m_owner(owner)
    {
        // One newConnection may stand for several sockets; the loop serves each pending one.
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = nextPendingConnection())
                serve(socket);
        });
    }

private:
    void serve(QTcpSocket* socket)
    {
        {
            std::lock_guard lock(m_owner->m_mutex);
            ++m_owner->m_connections;
        }
        // Parented to the listener, so any socket still open is deleted along with it.
        socket->setParent(this);
        // Counts every byte sent on every connection, head included.
        connect(socket, &QTcpSocket::bytesWritten, this, [this](qint64 bytes) {
            std::lock_guard lock(m_owner->m_mutex);
            m_owner->m_bytesWritten += bytes;
        });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        // A buffer per connection, kept alive by the readyRead lambda.
        auto buffer = std::make_shared<QByteArray>();
        connect(socket, &QTcpSocket::readyRead, this, [this, socket, buffer] {
            *buffer += socket->readAll();
            Request request;
            if (!parseRequest(*buffer, request))
                return;
            // Cleared once a request is parsed; any bytes after its body are dropped with it.
            buffer->clear();
            const Reply reply = m_owner->take(request);
            // A silent reply sends nothing and leaves the connection open.
            if (reply.silent)
                return;
            const auto sent = [owner = m_owner](qint64 bytes) {
                std::lock_guard lock(owner->m_mutex);
                owner->m_endlessBytes += bytes;
            };
            // A delayed reply uses the socket as the timer's context, so it is dropped if the
            // socket is deleted first.
            if (reply.delay.count() == 0)
                respond(socket, reply, sent);
            else
                QTimer::singleShot(reply.delay, socket, [socket, reply, sent] { respond(socket, reply, sent); });
        });
    }

    LoopbackServer* m_owner;
};

QString LoopbackServer::Request::path() const
{
    // "/a?b=1" gives path "/a"; query() below gives "b=1", or an empty string when there is no
    // '?'.
    const qsizetype at = target.indexOf('?');
    return QString::fromLatin1(at < 0 ? target : target.left(at));
}

QString LoopbackServer::Request::query() const
{
    const qsizetype at = target.indexOf('?');
    return at < 0 ? QString() : QString::fromLatin1(target.mid(at + 1));
}

QByteArray LoopbackServer::Request::header(const QByteArray& name) const
{
    for (const auto& [key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

LoopbackServer::LoopbackServer(const QHostAddress& address)
    : m_address(address), m_thread(std::make_unique<QThread>())
{
    m_thread->setObjectName(QStringLiteral("loopback-server"));
    // Made without a parent, so it can move to the server thread before that thread starts.
    m_listener = new Listener(this);
    m_listener->moveToThread(m_thread.get());
    m_thread->start();
    // Blocks until listen has run on the server thread; m_port stays 0 if it failed, which the
    // check below reports.
    QMetaObject::invokeMethod(
        m_listener,
        [this] {
            if (m_listener->listen(m_address, 0))
                m_port = m_listener->serverPort();
        },
        Qt::BlockingQueuedConnection);
    if (m_port == 0)
        qWarning("LoopbackServer: cannot listen on %s", qPrintable(m_address.toString()));
}

LoopbackServer::LoopbackServer(Handler handler) : LoopbackServer()
{
    setHandler(std::move(handler));
}

LoopbackServer::~LoopbackServer()
{
    // The listener, with its sockets, is deleted on its own thread before that thread stops.
    QMetaObject::invokeMethod(m_listener, [this] { delete m_listener; }, Qt::BlockingQueuedConnection);
    m_thread->quit();
    m_thread->wait();
}

void LoopbackServer::setHandler(Handler handler)
{
    std::lock_guard lock(m_mutex);
    m_handler = std::move(handler);
}

void LoopbackServer::route(const QString& path, Reply reply)
{
    std::lock_guard lock(m_mutex);
    m_routes.insert(path, std::move(reply));
}

void LoopbackServer::setReply(Reply reply)
{
    std::lock_guard lock(m_mutex);
    m_reply = std::move(reply);
}

QString LoopbackServer::baseAddress() const
{
    return QStringLiteral("http://%1:%2").arg(m_address.toString()).arg(m_port);
}

QUrl LoopbackServer::url(const QString& pathAndQuery) const
{
    return QUrl(baseAddress() + pathAndQuery);
}

QList<LoopbackServer::Request> LoopbackServer::requests() const
{
    std::lock_guard lock(m_mutex);
    return m_requests;
}

int LoopbackServer::requestCount(const QString& path) const
{
    std::lock_guard lock(m_mutex);
    return int(std::count_if(m_requests.cbegin(), m_requests.cend(), [&](const Request& r) { return r.path() == path; }));
}

int LoopbackServer::connectionCount() const
{
    std::lock_guard lock(m_mutex);
    return m_connections;
}

qint64 LoopbackServer::bytesWritten() const
{
    std::lock_guard lock(m_mutex);
    return m_bytesWritten;
}

// Polls every 5 ms and returns the total once it reaches bytes, or once it has not changed for
// quiet.
qint64 LoopbackServer::waitWhileWriting(qint64 bytes, std::chrono::milliseconds quiet) const
{
    using Clock = std::chrono::steady_clock;
    qint64 written = bytesWritten();
    auto changed = Clock::now();
    while (written < bytes && Clock::now() - changed < quiet) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        if (const qint64 now = bytesWritten(); now != written) {
            written = now;
            changed = Clock::now();
        }
    }
    return written;
}

qint64 LoopbackServer::endlessBytesSent() const
{
    std::lock_guard lock(m_mutex);
    return m_endlessBytes;
}

LoopbackServer::Reply LoopbackServer::take(const Request& request)
{
    Handler handler;
    {
        std::lock_guard lock(m_mutex);
        m_requests.append(request);
        // A handler overrides routes and the default reply; routes match the path without its
        // query.
        if (!m_handler) {
            const auto routed = m_routes.constFind(request.path());
            if (routed != m_routes.cend())
                return *routed;
            if (m_reply)
                return *m_reply;
            return Reply{.status = 404, .contentType = "text/html", .body = "<html><body>Not found</body></html>"};
        }
        // Copied so it can be called after the lock is released.
        handler = m_handler;
    }
    // Outside the lock, so that a handler may look at the server.
    return handler(request);
}

quint16 closedLoopbackPort()
{
    // Asks the system for a free loopback port and closes it again, so the port has no listener
    // when it is returned.
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    probe.close();
    return port;
}

} // namespace testsupport
