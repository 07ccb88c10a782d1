/*
 * Serves an httplib route table on a loopback socket through ConnectionLoop. Routes are added with
 * get, post, put, patch and del, bind opens the listening socket, run hands it to the loop until
 * the loop ends, and stop sets the stopping flag, wakes waitUnlessStopping and stops the loop. A
 * handler can call defer while it runs to get the DeferredReply shared by its current Dispatch.
 */
#include "samplebackend/Server.h"

#include "samplebackend/ConnectionLoop.h"

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <stdexcept>

namespace samplebackend {

namespace {

constexpr const char* host = "127.0.0.1";

} // namespace

Server::Server(ServerLimits limits)
{
    m_http.set_payload_max_length(limits.maxBodyBytes);
    // Any exception thrown by a handler becomes a 500 with a JSON message.
    m_http.set_exception_handler([](const httplib::Request&, httplib::Response& response, std::exception_ptr) {
        response.status = 500;
        response.set_content("{\"message\":\"Internal error of the sample backend\"}", "application/json");
    });
    m_http.set_error_handler([](const httplib::Request&, httplib::Response& response) {
        // Only empty bodies are filled, so error text set by a handler stays; example: 404 gives
        // "404 Not Found", 405 gives "405 Error".
        if (response.body.empty())
            response.set_content(std::to_string(response.status) + (response.status == 404 ? " Not Found\n" : " Error\n"),
                                 "text/plain; charset=utf-8");
    });
    m_loop = std::make_unique<ConnectionLoop>(m_http, limits);
}

Server::~Server()
{
    // The loop is stopped before the socket it serves is closed.
    stop();
    if (m_listenSocket >= 0)
        ::close(m_listenSocket);
}

void Server::get(const std::string& pattern, Handler handler)
{
    m_http.Get(pattern, std::move(handler));
}

void Server::post(const std::string& pattern, Handler handler)
{
    m_http.Post(pattern, std::move(handler));
}

void Server::put(const std::string& pattern, Handler handler)
{
    m_http.Put(pattern, std::move(handler));
}

void Server::patch(const std::string& pattern, Handler handler)
{
    m_http.Patch(pattern, std::move(handler));
}

void Server::del(const std::string& pattern, Handler handler)
{
    m_http.Delete(pattern, std::move(handler));
}

int Server::bind(int port)
{
    // A second bind while a socket is open fails; -1 reports every failure.
    if (port < 0 || port > 65535 || m_listenSocket >= 0)
        return -1;
    const int socket = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (socket < 0)
        return -1;
    const int reuse = 1;
    ::setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof reuse);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    // Always loopback, matching the host in baseUrl.
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    // getsockname reads back the port the system assigned, which differs from the request when
    // port is 0.
    if (::bind(socket, reinterpret_cast<const sockaddr*>(&address), size) != 0 || ::listen(socket, SOMAXCONN) != 0
        || ::getsockname(socket, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
        ::close(socket);
        return -1;
    }
    m_listenSocket = socket;
    m_port = ntohs(address.sin_port);
    return m_port;
}

std::string Server::baseUrl() const
{
    return std::string("http://") + host + ":" + std::to_string(m_port);
}

bool Server::run()
{
    if (m_listenSocket < 0)
        return false;
    // After the loop returns the socket is closed and forgotten, so another run needs another
    // bind.
    const bool served = m_loop->run(m_listenSocket);
    ::close(m_listenSocket);
    m_listenSocket = -1;
    return served;
}

void Server::stop()
{
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    // The flag is set under the lock before waking, so a waiter cannot miss it.
    m_stopped.notify_all();
    m_loop->stop();
}

bool Server::waitUnlessStopping(std::chrono::milliseconds duration)
{
    std::unique_lock lock(m_mutex);
    // True when the whole duration passed without a stop; false as soon as stopping is set, also
    // when it was set before the call.
    return !m_stopped.wait_for(lock, duration, [this] { return m_stopping.load(); });
}

std::shared_ptr<DeferredReply> Server::defer(std::chrono::milliseconds wait)
{
    Dispatch* dispatch = RequestProcessor::currentDispatch();
    // Only a handler running inside process with a notifySent callback may defer; anywhere else
    // throws.
    if (dispatch == nullptr || !dispatch->notifySent)
        throw std::logic_error("Server::defer is for handlers only");
    // Repeated calls in one handler share a single DeferredReply, and only the wait changes to the
    // latest value.
    if (!dispatch->deferred)
        dispatch->deferred = std::make_shared<DeferredReply>(dispatch->notifySent);
    dispatch->wait = wait;
    return dispatch->deferred;
}

void replyJson(httplib::Response& response, const std::string& body)
{
    response.status = 200;
    response.set_content(body, "application/json; charset=utf-8");
}

} // namespace samplebackend
