/*
 * Runs one fully buffered HTTP request through httplib's server machinery with no socket. process
 * wraps the request bytes in an in-memory stream, makes the caller's Dispatch the thread's current
 * one while httplib parses, routes and writes the response into the stream, and returns the
 * written bytes. Handlers reach that Dispatch through currentDispatch, and when it already carries
 * an answer the pre-routing handler copies it into the response instead of routing.
 */
#include "samplebackend/RequestProcessor.h"

#include <algorithm>

namespace samplebackend {

namespace {

// One pointer per thread, so process calls running on different threads each see their own
// Dispatch.
thread_local Dispatch* t_dispatch = nullptr;

// The request's bytes to read, the response's bytes as written.
class BufferStream : public httplib::Stream {
public:
    BufferStream(const std::string& input, const Peer& peer) : m_input(input), m_peer(peer) {}

    bool is_readable() const override { return m_read < m_input.size(); }
    bool is_writable() const override { return true; }

    // Hands out at most the bytes not read yet and returns 0 once all are consumed.
    ssize_t read(char* ptr, size_t size) override
    {
        const std::size_t count = std::min(size, m_input.size() - m_read);
        std::copy_n(m_input.data() + m_read, count, ptr);
        m_read += count;
        return static_cast<ssize_t>(count);
    }

    ssize_t write(const char* ptr, size_t size) override
    {
        m_output.append(ptr, size);
        return static_cast<ssize_t>(size);
    }

    void get_remote_ip_and_port(std::string& ip, int& port) const override
    {
        ip = m_peer.remoteAddress;
        port = m_peer.remotePort;
    }

    void get_local_ip_and_port(std::string& ip, int& port) const override
    {
        ip = m_peer.localAddress;
        port = m_peer.localPort;
    }

    // No socket behind it.
    socket_t socket() const override { return INVALID_SOCKET; }

    // Moves the response out; called once, after httplib has written it.
    std::string takeOutput() { return std::move(m_output); }

private:
    // References, not copies: the request and peer must outlive the stream, which process
    // guarantees by keeping both for the whole call.
    const std::string& m_input;
    const Peer& m_peer;
    std::size_t m_read = 0;
    std::string m_output;
};

// Sets the thread's dispatch for one run.
class DispatchScope {
public:
    // Saving the previous pointer lets a nested scope restore the outer Dispatch when it ends.
    explicit DispatchScope(Dispatch& dispatch) : m_previous(t_dispatch) { t_dispatch = &dispatch; }
    ~DispatchScope() { t_dispatch = m_previous; }
    DispatchScope(const DispatchScope&) = delete;
    DispatchScope& operator=(const DispatchScope&) = delete;

private:
    Dispatch* m_previous;
};

} // namespace

RequestProcessor::RequestProcessor()
{
    // A deferred reply's answer skips the routes (and reading the body again).
    set_pre_routing_handler([](const httplib::Request&, httplib::Response& response) {
        const Dispatch* dispatch = currentDispatch();
        if (dispatch == nullptr || dispatch->answer == nullptr)
            return HandlerResponse::Unhandled;
        response.status = dispatch->answer->status;
        response.headers = dispatch->answer->headers;
        response.body = dispatch->answer->body;
        return HandlerResponse::Handled;
    });
}

std::string RequestProcessor::process(const std::string& request, const Peer& peer, Dispatch& dispatch)
{
    BufferStream stream(request, peer);
    const DispatchScope scope(dispatch);
    bool closed = false;
    // Passing true treats the connection as closing, so httplib handles this one request and reads
    // no further one.
    process_request(stream, true, closed, nullptr);
    return stream.takeOutput();
}

Dispatch* RequestProcessor::currentDispatch()
{
    return t_dispatch;
}

} // namespace samplebackend
