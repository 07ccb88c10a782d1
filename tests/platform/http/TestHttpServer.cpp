/*
 * Serves canned HTTP/1.1 replies on the loopback interface for tests and records what clients
 * send. Each accepted socket gets its own byte buffer. readyRead appends to that buffer, and
 * parseRequest reports a request only once the head and the Content-Length body have both arrived.
 * The request is then stored and answer writes according to the current mode. The reply, mode and
 * trickle interval are read only when a request completes, so setting them before the client sends
 * takes effect.
 */
#include "TestHttpServer.h"

#include <QTcpSocket>
#include <QTimer>

#include <memory>

namespace {

// Parses a complete head and body out of `buffer`; false while more bytes are needed.
bool parseRequest(const QByteArray& buffer, TestHttpServer::RecordedRequest& out)
{
    // The head ends at the first blank line; until it appears nothing is parsed.
    const qsizetype headEnd = buffer.indexOf("\r\n\r\n");
    if (headEnd < 0)
        return false;
    // Lines are split on LF and then trimmed, so CRLF endings leave no stray CR.
    const QList<QByteArray> lines = buffer.left(headEnd).split('\n');
    // Cleared so headers from any earlier use of out are not kept.
    out = {};
    out.requestLine = lines.value(0).trimmed();
    const QList<QByteArray> parts = out.requestLine.split(' ');
    out.method = parts.value(0);
    out.target = parts.value(1);
    qsizetype contentLength = 0;
    // Starts at 1 to skip the request line; lines with no name before a colon are ignored.
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines[i].trimmed();
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0)
            continue;
        const QByteArray name = line.left(colon).trimmed();
        const QByteArray value = line.mid(colon + 1).trimmed();
        out.headers.append({name, value});
        // A missing or unparsable Content-Length counts as 0, so such a request is complete at the
        // blank line.
        if (name.compare("content-length", Qt::CaseInsensitive) == 0)
            contentLength = value.toLongLong();
    }
    // Skips the four bytes of the CRLFCRLF separator.
    const qsizetype bodyStart = headEnd + 4;
    // Example: Content-Length 10 with 6 body bytes buffered returns false until 4 more bytes
    // arrive.
    if (buffer.size() - bodyStart < contentLength)
        return false;
    out.body = buffer.mid(bodyStart, contentLength);
    return true;
}

QByteArray head(const TestHttpServer::Reply& reply)
{
    // Content-Length is derived from the body and the connection is always closed; the caller's
    // headers follow and are not checked against these two.
    QByteArray text = "HTTP/1.1 " + QByteArray::number(reply.status) + ' ' + reply.reason + "\r\n";
    text += "Content-Length: " + QByteArray::number(reply.body.size()) + "\r\n";
    text += "Connection: close\r\n";
    for (const auto& [name, value] : reply.headers)
        text += name + ": " + value + "\r\n";
    return text + "\r\n";
}

} // namespace

QByteArray TestHttpServer::RecordedRequest::header(const QByteArray& name) const
{
    for (const auto& [key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

TestHttpServer::TestHttpServer()
{
    // Port 0 lets the system choose a free port; port() reads it back.
    m_server.listen(QHostAddress::LocalHost, 0);
    connect(&m_server, &QTcpServer::newConnection, this, &TestHttpServer::onNewConnection);
}

QUrl TestHttpServer::url(const QString& pathAndQuery) const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(port()).arg(pathAndQuery));
}

void TestHttpServer::onNewConnection()
{
    // One newConnection signal can stand for several pending sockets, so all of them are drained.
    while (QTcpSocket* socket = m_server.nextPendingConnection()) {
        ++m_connections;
        socket->setParent(this);
        // Each connection gets its own buffer, shared with the lambda so that it outlives this
        // loop.
        auto buffer = std::make_shared<QByteArray>();
        connect(socket, &QTcpSocket::readyRead, this, [this, socket, buffer] {
            *buffer += socket->readAll();
            RecordedRequest request;
            if (!parseRequest(*buffer, request))
                return;
            // Cleared so that a following request on the same socket starts from an empty buffer.
            buffer->clear();
            m_requests.append(request);
            answer(socket);
        });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }
}

void TestHttpServer::answer(QTcpSocket* socket)
{
    switch (m_mode) {
    case Mode::Silent:
        return;
    case Mode::Respond:
        socket->write(head(m_reply) + m_reply.body);
        socket->disconnectFromHost();
        return;
    case Mode::Trickle: {
        socket->write(head(m_reply));
        // The timer is a child of the socket, and the socket is the lambda's context, so both go
        // away with the socket.
        auto* timer = new QTimer(socket);
        auto sent = std::make_shared<qsizetype>(0);
        connect(timer, &QTimer::timeout, socket, [this, socket, timer, sent] {
            // Example: a three-byte body is written on ticks one to three, and the fourth tick
            // stops the timer and closes.
            if (*sent >= m_reply.body.size()) {
                timer->stop();
                socket->disconnectFromHost();
                return;
            }
            socket->write(m_reply.body.mid((*sent)++, 1));
        });
        timer->start(m_trickleInterval);
        return;
    }
    }
}

// Listening on port 0 gets a port that is free at that moment; closing it leaves nothing listening
// there.
quint16 closedLoopbackPort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    probe.close();
    return port;
}
