/*
 * Runs the HTTP server on one thread with poll. It accepts sockets, reads each request through a
 * RequestReader, hands complete requests to a worker pool, and writes the responses back. Workers
 * and deferred replies reach the loop only through the shared Mailbox, whose pipe wakes poll. Each
 * Connection moves through reading, handling (on a worker), parked (waiting on a deferred reply),
 * writing, lingering and closed, and every phase but handling and closed has a deadline the loop
 * enforces. Closed connections leave the map only at the end of a turn.
 */
#include "samplebackend/ConnectionLoop.h"

#include "samplebackend/DeferredReply.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <mutex>
#include <utility>

namespace samplebackend {

// An event is either a worker's finished request (handled, with output, or with a deferred reply
// and its wait) or a bare note that a deferred reply was answered.
struct ConnectionLoop::Event {
    std::uint64_t connection = 0;
    bool handled = false; // a worker ran the request; otherwise a deferred reply was sent
    std::string output;
    std::shared_ptr<DeferredReply> deferred;
    std::chrono::milliseconds wait{0};
};

// Events for the loop from workers and deferred replies, and the pipe that wakes it. Shared
// with deferred replies, which may be answered after the loop has ended.
class ConnectionLoop::Mailbox {
public:
    // The pipe is non-blocking, so a writer never stalls on a full pipe and take can drain it to
    // empty. If pipe2 fails, run refuses to start.
    Mailbox() { m_valid = ::pipe2(m_pipe, O_NONBLOCK | O_CLOEXEC) == 0; }
    ~Mailbox()
    {
        if (m_valid) {
            ::close(m_pipe[0]);
            ::close(m_pipe[1]);
        }
    }
    Mailbox(const Mailbox&) = delete;
    Mailbox& operator=(const Mailbox&) = delete;

    bool isValid() const { return m_valid; }
    int wakeSocket() const { return m_pipe[0]; }

    // Once close has run, new events are dropped, so a deferred reply answered after the loop has
    // ended changes nothing.
    void post(Event event)
    {
        {
            std::lock_guard lock(m_mutex);
            if (m_closed)
                return;
            m_events.push_back(std::move(event));
        }
        wake();
    }

    void wake()
    {
        // A full pipe already wakes the loop.
        const char byte = 0;
        [[maybe_unused]] const ssize_t written = ::write(m_pipe[1], &byte, 1);
    }

    std::vector<Event> take()
    {
        // The pipe is drained before the events are taken. A post that lands in between leaves a
        // byte for the next poll, so its event is never missed, though the loop may wake once for
        // nothing.
        char drained[256];
        while (::read(m_pipe[0], drained, sizeof drained) > 0) {
        }
        std::lock_guard lock(m_mutex);
        return std::exchange(m_events, {});
    }

    // The loop has ended: later events are dropped.
    void close()
    {
        std::lock_guard lock(m_mutex);
        m_closed = true;
        m_events.clear();
    }

private:
    int m_pipe[2] = {-1, -1};
    bool m_valid = false;
    std::mutex m_mutex;
    std::vector<Event> m_events;
    bool m_closed = false;
};

namespace {

std::string addressText(const sockaddr_in& address)
{
    char text[INET_ADDRSTRLEN] = {};
    ::inet_ntop(AF_INET, &address.sin_addr, text, sizeof text);
    return text;
}

// A complete response for answers the loop gives itself (refusals, time-outs).
std::string plainResponse(int status, const std::string& reason, const std::string& message)
{
    // Content-Length counts the body bytes, and "Connection: close" matches the loop closing the
    // socket after this response.
    const std::string body = std::to_string(status) + " " + reason + ": " + message + "\n";
    return "HTTP/1.1 " + std::to_string(status) + " " + reason
           + "\r\nContent-Type: text/plain; charset=utf-8\r\nContent-Length: " + std::to_string(body.size())
           + "\r\nConnection: close\r\n\r\n" + body;
}

} // namespace

ConnectionLoop::Connection::Connection(int socket, Peer peer, const ServerLimits& limits)
    : socket(socket), peer(std::move(peer)), reader(limits.maxHeadBytes, limits.maxBodyBytes),
      deadline(Clock::now() + limits.requestDeadline)
{
}

ConnectionLoop::ConnectionLoop(RequestProcessor& processor, ServerLimits limits)
    : m_processor(processor), m_limits(limits), m_mailbox(std::make_shared<Mailbox>())
{
}

ConnectionLoop::~ConnectionLoop() = default;

bool ConnectionLoop::run(int listenSocket)
{
    // Fails at once without a listen socket or a working wake pipe.
    if (listenSocket < 0 || !m_mailbox->isValid())
        return false;
    m_workers = std::make_unique<httplib::ThreadPool>(m_limits.workerCount);
    bool served = true;
    std::vector<pollfd> watched;
    std::vector<std::uint64_t> watchedIds;
    while (!m_stopping) {
        // The poll list is rebuilt each turn. Entry 0 is the wake pipe, entry 1 the listen socket
        // (or -1, which poll ignores, when not accepting), and entry i + 2 the connection
        // watchedIds[i].
        watch(listenSocket, watched, watchedIds);
        int timeout = pollTimeout();
        // While out of descriptors, the listen socket is not watched, so poll wakes within 100 ms
        // to try accepting again.
        if (m_outOfDescriptors && (timeout < 0 || timeout > 100))
            timeout = 100;
        m_outOfDescriptors = false;
        if (::poll(watched.data(), watched.size(), timeout) < 0 && errno != EINTR) {
            std::perror("sample backend: poll");
            served = false;
            break;
        }
        // stop sets m_stopping before waking the pipe, so this check ends the loop without
        // applying any more events.
        if (m_stopping)
            break;
        // Worker results and deferred answers are applied before socket events in the same turn.
        for (Event& event : m_mailbox->take())
            deliver(event);
        if (watched[1].revents != 0)
            acceptAll(listenSocket);
        for (std::size_t i = 0; i < watchedIds.size(); ++i) {
            const auto found = m_connections.find(watchedIds[i]);
            if (watched[i + 2].revents == 0 || found == m_connections.end())
                continue;
            if (found->second.phase == Connection::Phase::writing)
                writeTo(found->second);
            else
                readFrom(found->first, found->second);
        }
        const auto now = Clock::now();
        for (auto& [id, connection] : m_connections) {
            // A handling connection has no deadline, because a worker owns the request until it
            // posts back.
            if (connection.phase != Connection::Phase::handling && now >= connection.deadline)
                passDeadline(connection);
        }
        // Erasing only here keeps the references taken by the loops above valid for the whole
        // turn.
        std::erase_if(m_connections, [](const auto& entry) { return entry.second.phase == Connection::Phase::closed; });
    }
    // The mailbox is closed first, so events posted during shutdown are dropped instead of piling
    // up for connections about to close.
    m_mailbox->close();
    for (auto& [id, connection] : m_connections)
        close(connection);
    m_connections.clear();
    // Handlers still running finish (waiting ones see the server stopping); queued ones are skipped.
    m_workers->shutdown();
    m_workers.reset();
    return served;
}

void ConnectionLoop::watch(int listenSocket, std::vector<pollfd>& watched, std::vector<std::uint64_t>& watchedIds) const
{
    watched.clear();
    watchedIds.clear();
    watched.push_back({m_mailbox->wakeSocket(), POLLIN, 0});
    // At the connection limit, new clients wait in the listen queue.
    const bool accepting = m_connections.size() < m_limits.maxConnections && !m_outOfDescriptors;
    watched.push_back({accepting ? listenSocket : -1, POLLIN, 0});
    for (const auto& [id, connection] : m_connections) {
        using Phase = Connection::Phase;
        // A lingering connection is watched for reads so that leftover bytes are drained and the
        // client's close is seen. Handling and parked connections are not watched at all.
        const bool reads = connection.phase == Phase::reading || connection.phase == Phase::lingering;
        if (!reads && connection.phase != Phase::writing)
            continue;
        watched.push_back({connection.socket, static_cast<short>(reads ? POLLIN : POLLOUT), 0});
        watchedIds.push_back(id);
    }
}

void ConnectionLoop::stop()
{
    m_stopping = true;
    m_mailbox->wake();
}

void ConnectionLoop::acceptAll(int listenSocket)
{
    // Accepting goes on until the queue is empty or the connection limit is reached. Any error
    // other than EINTR ends the batch and sets the out-of-descriptors flag only for EMFILE or
    // ENFILE.
    while (m_connections.size() < m_limits.maxConnections) {
        sockaddr_in remote{};
        socklen_t remoteSize = sizeof remote;
        const int socket = ::accept4(listenSocket, reinterpret_cast<sockaddr*>(&remote), &remoteSize, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (socket < 0) {
            if (errno == EINTR)
                continue;
            // Out of descriptors: the client stays queued, and accepting pauses briefly
            // rather than waking the loop at once again.
            m_outOfDescriptors = errno == EMFILE || errno == ENFILE;
            return;
        }
        sockaddr_in local{};
        socklen_t localSize = sizeof local;
        ::getsockname(socket, reinterpret_cast<sockaddr*>(&local), &localSize);
        Peer peer{addressText(remote), ntohs(remote.sin_port), addressText(local), ntohs(local.sin_port)};
        // Ids only ever increase, so a late event for a connection that has gone finds nothing in
        // deliver.
        m_connections.emplace(m_nextId++, Connection(socket, std::move(peer), m_limits));
    }
}

void ConnectionLoop::readFrom(std::uint64_t id, Connection& connection)
{
    char bytes[16 * 1024];
    const ssize_t count = ::recv(connection.socket, bytes, sizeof bytes, 0);
    if (count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))
        return;
    if (count <= 0) // closed by the client, or failed
        return close(connection);
    // A lingering socket only throws bytes away, until the client closes or the linger deadline
    // passes.
    if (connection.phase == Connection::Phase::lingering)
        return; // drained
    switch (connection.reader.feed(std::string_view(bytes, static_cast<std::size_t>(count)))) {
    case RequestReader::State::reading:
        return;
    case RequestReader::State::complete:
        return handle(id, connection);
    case RequestReader::State::refused: {
        const RequestReader::Refusal& refusal = connection.reader.refusal();
        return refuse(connection, refusal.status, refusal.reason, refusal.message);
    }
    }
}

void ConnectionLoop::writeTo(Connection& connection)
{
    // Sends until all output has gone or the socket would block. written keeps the offset for the
    // next POLLOUT, and MSG_NOSIGNAL keeps a vanished client from raising SIGPIPE.
    while (connection.written < connection.output.size()) {
        const ssize_t count = ::send(connection.socket, connection.output.data() + connection.written,
                                     connection.output.size() - connection.written, MSG_NOSIGNAL);
        if (count >= 0) {
            connection.written += static_cast<std::size_t>(count);
        } else if (errno == EAGAIN || errno == EWOULDBLOCK) {
            return;
        } else if (errno != EINTR) {
            return close(connection);
        }
    }
    ::shutdown(connection.socket, SHUT_WR);
    connection.output = {};
    connection.phase = Connection::Phase::lingering;
    connection.deadline = Clock::now() + m_limits.lingerTime;
}

void ConnectionLoop::handle(std::uint64_t id, Connection& connection)
{
    connection.phase = Connection::Phase::handling;
    // The request is shared so that both the worker and a later answerDeferred can read it.
    connection.request = std::make_shared<const std::string>(connection.reader.takeRequest());
    // The mailbox is captured by shared_ptr, so posting stays valid after the loop ends. this is
    // used for m_stopping and m_processor, and run shuts the pool down before returning.
    m_workers->enqueue([this, id, request = connection.request, peer = connection.peer, mailbox = m_mailbox] {
        if (m_stopping)
            return;
        Dispatch dispatch;
        // When a deferred reply is answered later, it posts a bare event for this connection,
        // which wakes the loop.
        dispatch.notifySent = [mailbox, id] { mailbox->post(Event{.connection = id}); };
        Event done{.connection = id, .handled = true};
        try {
            done.output = m_processor.process(*request, peer, dispatch);
            done.deferred = std::move(dispatch.deferred);
            done.wait = dispatch.wait;
        } catch (const std::exception&) { // out of memory, most likely
            done.output = plainResponse(500, "Internal Server Error", "The sample backend could not answer.");
        }
        mailbox->post(std::move(done));
    });
}

void ConnectionLoop::deliver(Event& event)
{
    const auto found = m_connections.find(event.connection);
    // An event for a connection no longer in the map is dropped.
    if (found == m_connections.end())
        return;
    Connection& connection = found->second;
    // A handled event counts only while the connection is handling. Without a deferred reply its
    // output is written at once; with one, the connection parks until its wait runs out.
    if (event.handled && connection.phase == Connection::Phase::handling) {
        if (!event.deferred)
            return startWriting(connection, std::move(event.output));
        connection.deferred = std::move(event.deferred);
        connection.phase = Connection::Phase::parked;
        connection.deadline = Clock::now() + event.wait;
    }
    // Answered already in the handler, or now.
    if (connection.phase == Connection::Phase::parked) {
        // A bare event also arrives here. While the deferred reply has no answer, the connection
        // stays parked.
        if (const auto answer = connection.deferred->answer())
            answerDeferred(connection, *answer);
    }
}

void ConnectionLoop::answerDeferred(Connection& connection, const httplib::Response& answer)
{
    Dispatch dispatch;
    dispatch.answer = &answer;
    // The request goes through the processor a second time, now with the answer in the dispatch,
    // to build the final response.
    std::string output = m_processor.process(*connection.request, connection.peer, dispatch);
    connection.deferred.reset();
    connection.request.reset();
    startWriting(connection, std::move(output));
}

void ConnectionLoop::startWriting(Connection& connection, std::string output)
{
    connection.output = std::move(output);
    connection.written = 0;
    connection.phase = Connection::Phase::writing;
    // writeDeadline bounds the whole write, not each send.
    connection.deadline = Clock::now() + m_limits.writeDeadline;
    writeTo(connection);
}

void ConnectionLoop::refuse(Connection& connection, int status, const std::string& reason, const std::string& message)
{
    startWriting(connection, plainResponse(status, reason, message));
}

void ConnectionLoop::passDeadline(Connection& connection)
{
    switch (connection.phase) {
    case Connection::Phase::reading:
        // For example, with a 10000 ms deadline the body reads "408 Request Timeout: The whole
        // request must arrive within 10000 ms."
        return refuse(connection, 408, "Request Timeout", "The whole request must arrive within "
                                                              + std::to_string(m_limits.requestDeadline.count()) + " ms.");
    case Connection::Phase::parked:
        // When a parked reply's wait runs out, expire's response is written like any other answer.
        return answerDeferred(connection, connection.deferred->expire());
    case Connection::Phase::writing:
    case Connection::Phase::lingering:
        return close(connection);
    case Connection::Phase::handling:
    case Connection::Phase::closed:
        return;
    }
}

void ConnectionLoop::close(Connection& connection)
{
    if (connection.phase == Connection::Phase::closed)
        return;
    // Abandoning tells the deferred side that no reply will go out on this connection.
    if (connection.deferred)
        connection.deferred->abandon();
    connection.deferred.reset();
    ::close(connection.socket);
    connection.phase = Connection::Phase::closed;
}

int ConnectionLoop::pollTimeout() const
{
    const auto now = Clock::now();
    // Returns -1 (wait forever) when no connection has a live deadline. Otherwise it gives the
    // milliseconds to the nearest deadline, rounded up so poll does not wake just before it, and
    // capped at 60000. For example, 2.3 ms gives 3.
    auto nearest = Clock::time_point::max();
    for (const auto& [id, connection] : m_connections) {
        if (connection.phase != Connection::Phase::handling && connection.phase != Connection::Phase::closed)
            nearest = std::min(nearest, connection.deadline);
    }
    if (nearest == Clock::time_point::max())
        return -1;
    if (nearest <= now)
        return 0;
    return static_cast<int>(std::min<std::chrono::milliseconds::rep>(
        std::chrono::ceil<std::chrono::milliseconds>(nearest - now).count(), 60'000));
}

} // namespace samplebackend
