#pragma once

#include <httplib.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>

namespace samplebackend {

class DeferredReply;

// The two ends of a connection, as the handlers see them in REMOTE_ADDR and friends.
struct Peer {
    std::string remoteAddress;
    int remotePort = 0;
    std::string localAddress;
    int localPort = 0;
};

// One run of a request through the routes, and what its handler asked for.
struct Dispatch {
    // When set, this answer is written without running any route (a deferred reply's).
    const httplib::Response* answer = nullptr;
    // Tells the connection loop that a deferred reply was sent; any thread.
    std::function<void()> notifySent;
    // Set when the handler deferred its answer (Server::defer), with how long it may wait.
    std::shared_ptr<DeferredReply> deferred;
    std::chrono::milliseconds wait{0};
};

// The HTTP library's request handling (parsing, routing, writing the response) run over a
// request that is already in memory, so no worker ever waits on a socket. Routes are
// registered with the inherited Get/Post/...; the request must have been gathered by a
// RequestReader.
class RequestProcessor : public httplib::Server {
public:
    RequestProcessor();

    // Runs `request` through the routes and returns the response's bytes. Thread-safe once
    // the routes are registered.
    std::string process(const std::string& request, const Peer& peer, Dispatch& dispatch);

    // The dispatch whose handler runs on this thread; null outside handlers.
    static Dispatch* currentDispatch();
};

} // namespace samplebackend
