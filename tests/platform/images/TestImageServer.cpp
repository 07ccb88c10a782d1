/*
 * Serves configured HTTP/1.1 replies per path on the loopback interface for the image-loading
 * tests and counts requests per path. Each accepted socket is read until a blank line, and the
 * path is taken from the request line. respond then writes the head at once and the body in timed
 * parts, then closes. Parts sent by timer check a guarded pointer, so a socket that has gone away
 * is skipped.
 */
#include "TestImageServer.h"

#include <QPointer>
#include <QTcpSocket>
#include <QTimer>

#include <memory>

TestImageServer::TestImageServer(QObject* parent)
    : QObject(parent)
{
    m_server.listen(QHostAddress::LocalHost, 0);
    connect(&m_server, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket* socket = m_server.nextPendingConnection())
            serve(socket);
    });
}

void TestImageServer::route(const QString& path, Reply reply)
{
    // A later route for the same path replaces the earlier one.
    m_routes.insert(path, std::move(reply));
}

QUrl TestImageServer::url(const QString& path) const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(path));
}

int TestImageServer::requestCount(const QString& path) const
{
    // Paths never requested give 0.
    return m_counts.value(path);
}

void TestImageServer::serve(QTcpSocket* socket)
{
    connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    auto buffer = std::make_shared<QByteArray>();
    connect(socket, &QTcpSocket::readyRead, this, [this, socket, buffer] {
        buffer->append(socket->readAll());
        // Only the head is awaited before replying.
        if (!buffer->contains("\r\n\r\n"))
            return;
        const QList<QByteArray> requestLine = buffer->left(buffer->indexOf("\r\n")).split(' ');
        buffer->clear();
        // The second token is the target exactly as sent, so it must match a route key exactly,
        // query included.
        const QString path = requestLine.size() >= 2 ? QString::fromLatin1(requestLine[1]) : QString();
        // Counted before routing, so unknown paths are counted too.
        m_counts[path] += 1;
        Reply notFound;
        notFound.status = 404;
        notFound.contentType = "text/html";
        notFound.body = "<html><body>Not found</body></html>";
        respond(socket, m_routes.value(path, notFound));
    });
}

void TestImageServer::respond(QTcpSocket* socket, const Reply& reply)
{
    // The reason phrase is always "Status", whatever the code.
    QByteArray head = "HTTP/1.1 " + QByteArray::number(reply.status) + " Status\r\n";
    head += "Content-Type: " + reply.contentType + "\r\n";
    head += reply.announceLength ? "Content-Length: " + QByteArray::number(reply.body.size()) + "\r\n"
                                 : QByteArray("Transfer-Encoding: chunked\r\n");
    head += reply.extraHeaders;
    head += "Connection: close\r\n\r\n";
    socket->write(head);

    // Clamped to at least one part; the ceiling division gives pieces of 4, 4 and 2 bytes for a
    // 10-byte body in 3 parts.
    const int pieces = std::max(1, reply.pieces);
    const qsizetype pieceSize = (reply.body.size() + pieces - 1) / pieces;
    QPointer<QTcpSocket> guarded(socket);
    // Runs one pass more than pieces: the last pass sends an empty part, which in chunked mode
    // becomes the zero-length terminator, and then closes.
    for (int i = 0; i <= pieces; ++i) {
        const bool last = i == pieces;
        QByteArray part = last ? QByteArray() : reply.body.mid(i * pieceSize, pieceSize);
        // Parts past the end of the body are skipped; for example, 3 bytes in 4 parts gives
        // pieceSize 1 and an empty fourth part.
        if (!last && part.isEmpty())
            continue;
        auto send = [guarded, part, last, chunked = !reply.announceLength] {
            if (!guarded || guarded->state() != QAbstractSocket::ConnectedState)
                return;
            // Chunk sizes are hexadecimal, so a 100-byte part is framed as "64\r\n" + data +
            // "\r\n".
            if (chunked)
                guarded->write(QByteArray::number(part.size(), 16) + "\r\n" + part + "\r\n");
            else
                guarded->write(part);
            if (last) {
                guarded->flush();
                guarded->disconnectFromHost();
            }
        };
        // Part i waits i × pieceDelayMs, and the closing pass reuses the last part's delay; with
        // 150 ms and 4 parts that gives 0, 150, 300, 450 and 450 ms.
        const int delay = reply.pieceDelayMs * std::min(i, pieces - 1);
        if (delay == 0)
            send();
        else
            QTimer::singleShot(delay, guarded.data(), send);
    }
}
