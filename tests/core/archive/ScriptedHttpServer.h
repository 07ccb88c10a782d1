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
    void stayQuiet() { quiet_ = true; }

    QString baseAddress() const;
    const QList<QByteArray>& requestLines() const { return requestLines_; }

private:
    void serve(QTcpSocket* socket);

    int status_ = 200;
    QByteArray body_;
    bool quiet_ = false;
    QList<QByteArray> requestLines_;
};
