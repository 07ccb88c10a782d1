#pragma once

#include <QByteArray>
#include <QList>
#include <QTcpServer>

// A loopback HTTP server that answers every request with the reply set by the test:
// a status and a body, or silence (to let a client time out).
class ScriptedHttpServer : public QTcpServer {
public:
    ScriptedHttpServer();

    void answer(int status, QByteArray body);
    void stayQuiet() { m_quiet = true; }

    QString baseAddress() const;
    const QList<QByteArray>& requestLines() const { return m_requestLines; }

private:
    void serve(QTcpSocket* socket);

    int m_status = 200;
    QByteArray m_body;
    bool m_quiet = false;
    QList<QByteArray> m_requestLines;
};
