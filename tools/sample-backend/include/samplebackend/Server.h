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
    int port() const { return port_; }
    // "http://127.0.0.1:<port>"
    std::string baseUrl() const;

    // Serves until stop(); returns false when serving could not start.
    bool run();
    // Thread-safe and idempotent; may be called before run(), which then returns at once.
    void stop();
    bool isStopping() const { return stopping_; }

    // Waits `duration` for a handler that answers late; returns false early when the
    // server is stopping, so slow handlers never hold up shutdown.
    bool waitUnlessStopping(std::chrono::milliseconds duration);

private:
    httplib::Server http_;
    int port_ = -1;
    std::mutex mutex_;
    std::condition_variable stopped_;
    std::atomic<bool> stopping_ = false;
    bool running_ = false;
};

// Writes `body` with status 200 and content type application/json.
void replyJson(httplib::Response& response, const std::string& body);

} // namespace samplebackend
