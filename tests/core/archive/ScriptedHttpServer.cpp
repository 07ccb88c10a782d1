/*
 * Accepts loopback connections and gathers each socket's bytes until the end of the request
 * header. It then records the request line and either replies with the status and JSON body set by
 * answer() or, after stayQuiet(), sends nothing. A reply always closes the connection.
 */
#include "ScriptedHttpServer.h"

#include <QTcpSocket>

ScriptedHttpServer::ScriptedHttpServer()
{
    // Port 0 lets the system pick a free port, and baseAddress() reads it back through
    // serverPort().
    listen(QHostAddress::LocalHost, 0);
    connect(this, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket* socket = nextPendingConnection()) {
            socket->setParent(this);
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { serve(socket); });
        }
    });
}

void ScriptedHttpServer::answer(int status, QByteArray body)
{
    m_status = status;
    m_body = std::move(body);
    m_quiet = false;
}

QString ScriptedHttpServer::baseAddress() const { return QStringLiteral("http://127.0.0.1:%1").arg(serverPort()); }

void ScriptedHttpServer::serve(QTcpSocket* socket)
{
    // The bytes read so far are kept in a socket property, so a header that arrives over several
    // readyRead signals is joined before it is looked at.
    const QByteArray buffer = socket->property("buffer").toByteArray() + socket->readAll();
    socket->setProperty("buffer", buffer);
    if (!buffer.contains("\r\n\r\n"))
        return;
    m_requestLines.append(buffer.left(buffer.indexOf("\r\n")));
    if (m_quiet)
        return;
    socket->write("HTTP/1.1 " + QByteArray::number(m_status) + " Status\r\nContent-Type: application/json\r\nContent-Length: "
                  + QByteArray::number(m_body.size()) + "\r\nConnection: close\r\n\r\n" + m_body);
    socket->disconnectFromHost();
}
