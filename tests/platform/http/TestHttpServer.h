#pragma once

#include <QByteArray>
#include <QList>
#include <QTcpServer>
#include <QUrl>

#include <chrono>
#include <utility>

// A tiny HTTP/1.1 server on 127.0.0.1 for tests: records each request as it arrived and
// answers with one scripted reply (or never answers, or answers slowly).
class TestHttpServer : public QObject {
public:
    struct RecordedRequest {
        QByteArray requestLine;
        QByteArray method;
        QByteArray target;
        QList<std::pair<QByteArray, QByteArray>> headers;
        QByteArray body;

        // First header named `name` (without case), or empty.
        QByteArray header(const QByteArray& name) const;
    };

    enum class Mode {
        Respond,  // answer at once with the scripted reply
        Silent,   // read the request and never answer
        Trickle,  // send the head, then the body one byte per trickleInterval
    };

    struct Reply {
        int status = 200;
        QByteArray reason = "OK";
        QList<std::pair<QByteArray, QByteArray>> headers;
        QByteArray body;
    };

    TestHttpServer();

    QUrl url(const QString& pathAndQuery = QStringLiteral("/")) const;
    quint16 port() const { return m_server.serverPort(); }

    void setMode(Mode mode) { m_mode = mode; }
    void setReply(Reply reply) { m_reply = std::move(reply); }
    void setTrickleInterval(std::chrono::milliseconds interval) { m_trickleInterval = interval; }

    const QList<RecordedRequest>& requests() const { return m_requests; }
    int connectionCount() const { return m_connections; }

private:
    void onNewConnection();
    void answer(class QTcpSocket* socket);

    QTcpServer m_server;
    Mode m_mode = Mode::Respond;
    Reply m_reply;
    std::chrono::milliseconds m_trickleInterval{50};
    QList<RecordedRequest> m_requests;
    int m_connections = 0;
};

// A loopback port with nothing listening on it (bound for a moment, then released).
quint16 closedLoopbackPort();
