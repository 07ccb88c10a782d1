#pragma once

#include <chrono>
#include <string>
#include <string_view>

// A plain TCP connection to 127.0.0.1, for clients that misbehave on purpose (sending a
// request byte by byte, or not at all).
class RawConnection {
public:
    explicit RawConnection(int port);
    ~RawConnection();
    RawConnection(const RawConnection&) = delete;
    RawConnection& operator=(const RawConnection&) = delete;

    bool isOpen() const { return m_socket >= 0; }
    // False when the bytes could not be sent (the server closed the connection).
    bool send(std::string_view bytes);
    // What the server sends until it closes the connection or `timeout` passes.
    std::string readUntilClosed(std::chrono::milliseconds timeout);

private:
    int m_socket = -1;
};
