#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace samplebackend {

// Gathers one HTTP/1.1 request from a connection as its bytes arrive, so the connection loop
// knows when the request is whole without a thread waiting on it. It reads only the framing
// (where the head ends, Content-Length); parsing the request is left to the HTTP library.
//
// Refused, with the status to answer:
// - a head (request line and headers) longer than `maxHeadBytes`: 431;
// - a Content-Length above `maxBodyBytes`, told before any of the body is read: 413;
// - a body without a length (Transfer-Encoding): 411;
// - a Content-Length that is not a number, or two that differ: 400.
class RequestReader {
public:
    enum class State { reading, complete, refused };

    struct Refusal {
        int status = 0;
        std::string reason;  // the status line's text, e.g. "Payload Too Large"
        std::string message; // what the client should know, one line
    };

    RequestReader(std::size_t maxHeadBytes, std::size_t maxBodyBytes);

    // Takes the next bytes of the connection. Bytes after a complete request are ignored.
    State feed(std::string_view bytes);
    State state() const { return m_state; }

    // The whole request once complete: head and body.
    const std::string& request() const { return m_buffer; }
    std::string takeRequest() { return std::move(m_buffer); }
    // Set once refused.
    const Refusal& refusal() const { return m_refusal; }

private:
    State refuse(int status, std::string reason, std::string message);
    State readHead();

    std::size_t m_maxHeadBytes;
    std::size_t m_maxBodyBytes;
    State m_state = State::reading;
    std::string m_buffer;
    std::size_t m_headBytes = 0;     // 0 until the blank line after the headers arrived
    std::size_t m_bodyBytes = 0;     // from Content-Length
    Refusal m_refusal;
};

} // namespace samplebackend
