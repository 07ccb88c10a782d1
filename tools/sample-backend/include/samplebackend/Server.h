#pragma once

#include "samplebackend/DeferredReply.h"
#include "samplebackend/RequestProcessor.h"
#include "samplebackend/ServerLimits.h"

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>

namespace samplebackend {

class ConnectionLoop;

// The HTTP server that route modules register with (registerArchiveRoutes,
// registerImageRoutes, ...). It listens on 127.0.0.1 only. One thread reads requests and
// writes answers for every connection; handlers run on a pool of worker threads once their
// request is whole, so what they share must be thread-safe. A client that sends slowly holds
// no worker; `limits` bound what one client may take.
class Server {
public:
    using Handler = httplib::Server::Handler;

    explicit Server(ServerLimits limits = {});
    ~Server();
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

    // Route registration; `pattern` is a regular expression over the decoded path.
    void get(const std::string& pattern, Handler handler);
    void post(const std::string& pattern, Handler handler);
    void put(const std::string& pattern, Handler handler);
    void patch(const std::string& pattern, Handler handler);
    void del(const std::string& pattern, Handler handler);

    // Binds 127.0.0.1:`port` (0 picks a free port). Returns the bound port, or -1.
    int bind(int port);
    int port() const { return m_port; }
    // "http://127.0.0.1:<port>"
    std::string baseUrl() const;

    // Serves until stop(); returns false when serving could not start. The port is closed
    // when it returns.
    bool run();
    // Thread-safe and idempotent; may be called before run(), which then returns at once.
    void stop();
    bool isStopping() const { return m_stopping; }

    // Waits `duration` for a handler that answers late; returns false early when the
    // server is stopping, so slow handlers never hold up shutdown. Holds the worker.
    bool waitUnlessStopping(std::chrono::milliseconds duration);

    // For a handler that waits for something (a long poll): its answer is whatever the
    // returned reply is sent, not the handler's response, and the worker is free once the
    // handler returns. After `wait` the reply's time-out handler answers. Only inside a
    // handler of this server; throws std::logic_error elsewhere.
    std::shared_ptr<DeferredReply> defer(std::chrono::milliseconds wait);

private:
    RequestProcessor m_http;
    std::unique_ptr<ConnectionLoop> m_loop;
    int m_listenSocket = -1;
    int m_port = -1;
    std::mutex m_mutex;
    std::condition_variable m_stopped;
    std::atomic<bool> m_stopping = false;
};

// Writes `body` with status 200 and content type application/json.
void replyJson(httplib::Response& response, const std::string& body);

} // namespace samplebackend
