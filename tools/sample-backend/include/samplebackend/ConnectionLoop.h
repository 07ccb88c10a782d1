#pragma once

#include "samplebackend/RequestProcessor.h"
#include "samplebackend/RequestReader.h"
#include "samplebackend/ServerLimits.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

struct pollfd;

namespace samplebackend {

class DeferredReply;

// The server's one I/O thread. It accepts connections, gathers each request as its bytes
// arrive, hands whole requests to a pool of workers, keeps deferred replies waiting without
// a thread, and writes the answers without blocking. No thread ever waits on a client: a slow
// client holds a connection slot until its deadline, never a worker. One request per
// connection; every answer closes it.
class ConnectionLoop {
public:
    ConnectionLoop(RequestProcessor& processor, ServerLimits limits);
    ~ConnectionLoop();
    ConnectionLoop(const ConnectionLoop&) = delete;
    ConnectionLoop& operator=(const ConnectionLoop&) = delete;

    // Serves `listenSocket` (bound and listening) on this thread until stop(); returns false
    // when serving could not start. Handlers still running when it stops are waited for;
    // their answers and those of deferred replies are dropped with their connections.
    bool run(int listenSocket);
    // Thread-safe and idempotent; may come before run(), which then returns at once.
    void stop();

private:
    using Clock = std::chrono::steady_clock;
    class Mailbox;
    struct Event;

    struct Connection {
        enum class Phase { reading, handling, parked, writing, lingering, closed };

        Connection(int socket, Peer peer, const ServerLimits& limits);

        int socket;
        Peer peer;
        Phase phase = Phase::reading;
        RequestReader reader;
        std::shared_ptr<const std::string> request; // kept to write a deferred reply's answer
        std::shared_ptr<DeferredReply> deferred;
        std::string output;
        std::size_t written = 0;
        Clock::time_point deadline;            // of the current phase
    };

    // The descriptors to poll: the wake pipe, the listen socket (or -1), then the connections
    // that wait to read or write, whose ids go to `watchedIds`.
    void watch(int listenSocket, std::vector<pollfd>& watched, std::vector<std::uint64_t>& watchedIds) const;
    void acceptAll(int listenSocket);
    void readFrom(std::uint64_t id, Connection& connection);
    void writeTo(Connection& connection);
    void handle(std::uint64_t id, Connection& connection);
    void deliver(Event& event);
    void answerDeferred(Connection& connection, const httplib::Response& answer);
    void startWriting(Connection& connection, std::string output);
    void refuse(Connection& connection, int status, const std::string& reason, const std::string& message);
    void passDeadline(Connection& connection);
    void close(Connection& connection);
    int pollTimeout() const;

    RequestProcessor& m_processor;
    const ServerLimits m_limits;
    std::shared_ptr<Mailbox> m_mailbox;
    std::atomic<bool> m_stopping = false;
    std::map<std::uint64_t, Connection> m_connections;
    std::uint64_t m_nextId = 1;
    bool m_outOfDescriptors = false; // accepting failed for want of file descriptors
    std::unique_ptr<httplib::ThreadPool> m_workers;
};

} // namespace samplebackend
