#pragma once

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>

namespace samplebackend {

// The HTTP server that route modules register with (registerArchiveRoutes,
// registerImageRoutes, ...). It listens on 127.0.0.1 only. Handlers run on a pool of
// worker threads, so what they share must be thread-safe.
class Server {
public:
    using Handler = httplib::Server::Handler;

    Server();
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

    // Serves until stop(); returns false when serving could not start.
    bool run();
    // Thread-safe and idempotent; may be called before run(), which then returns at once.
    void stop();
    bool isStopping() const { return m_stopping; }

    // Waits `duration` for a handler that answers late; returns false early when the
    // server is stopping, so slow handlers never hold up shutdown.
    bool waitUnlessStopping(std::chrono::milliseconds duration);

private:
    httplib::Server m_http;
    int m_port = -1;
    std::mutex m_mutex;
    std::condition_variable m_stopped;
    std::atomic<bool> m_stopping = false;
    bool m_running = false;
};

// Writes `body` with status 200 and content type application/json.
void replyJson(httplib::Response& response, const std::string& body);

} // namespace samplebackend
