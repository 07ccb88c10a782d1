#pragma once

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QTcpServer>
#include <QUrl>

// A tiny HTTP/1.1 server on 127.0.0.1 for image-loading tests. Each path answers with a
// configured reply; unknown paths answer 404 with an HTML page. Every connection is closed
// after its reply.
class TestImageServer : public QObject {
    Q_OBJECT
public:
    struct Reply {
        int status = 200;
        QByteArray contentType = "image/png";
        QByteArray body;
        int pieces = 1;            // the body is sent in this many parts...
        int pieceDelayMs = 0;      // ...with this pause before each part after the first
        bool announceLength = true; // false: chunked transfer without a Content-Length
        QByteArray extraHeaders;   // raw header lines, each ending in \r\n
    };

    explicit TestImageServer(QObject* parent = nullptr);

    void route(const QString& path, Reply reply);
    QUrl url(const QString& path) const;
    int requestCount(const QString& path) const;

private:
    void serve(class QTcpSocket* socket);
    void respond(QTcpSocket* socket, const Reply& reply);

    QTcpServer m_server;
    QHash<QString, Reply> m_routes;
    QHash<QString, int> m_counts;
};
