#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace httplib {
class Server;
}

// An HTTP server on 127.0.0.1 that answers each POST with whatever the test's handler says,
// and records every request. Handlers run on the server's threads.
class ScriptedServer {
public:
    struct Request {
        QString path;
        QString query;
        QByteArray body;
        QByteArray apiKeyHeader;
    };
    struct Reply {
        int status = 200;
        QByteArray body;
    };
    using Handler = std::function<Reply(const Request&)>;

    explicit ScriptedServer(Handler handler);
    ~ScriptedServer();

    QUrl baseUrl() const;
    QList<Request> requests() const;
    int requestCount(const QString& pathSuffix) const;
    void setHandler(Handler handler);

private:
    std::unique_ptr<httplib::Server> m_server;
    std::thread m_thread;
    int m_port = 0;
    mutable std::mutex m_mutex;
    Handler m_handler;
    QList<Request> m_requests;
};
