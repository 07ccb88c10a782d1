/*
 * Opens a blocking TCP socket to the given loopback port in the constructor. When socket creation
 * or connect fails, the socket stays at -1, so isOpen reports it and the other calls do nothing.
 * send writes in one call and treats a short write as failure. readUntilClosed gathers bytes until
 * the peer closes, an error occurs or one overall deadline passes.
 */
#include "RawConnection.h"

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

RawConnection::RawConnection(int port)
{
    // SOCK_CLOEXEC keeps the descriptor out of processes started later.
    m_socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (m_socket >= 0 && ::connect(m_socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        ::close(m_socket);
        m_socket = -1;
    }
}

RawConnection::~RawConnection()
{
    if (m_socket >= 0)
        ::close(m_socket);
}

bool RawConnection::send(std::string_view bytes)
{
    // MSG_NOSIGNAL makes a write to a closed peer fail with an error instead of raising SIGPIPE,
    // which would end the test process.
    return isOpen() && ::send(m_socket, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
}

std::string RawConnection::readUntilClosed(std::chrono::milliseconds timeout)
{
    std::string received;
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (isOpen()) {
        // The remaining time is recomputed on each pass, so all waits share one deadline: with a
        // 1000 ms timeout and 400 ms already spent, poll waits at most 600 ms.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        pollfd watched{m_socket, POLLIN, 0};
        if (left.count() <= 0 || ::poll(&watched, 1, static_cast<int>(left.count())) <= 0)
            break;
        char bytes[4096];
        const ssize_t count = ::recv(m_socket, bytes, sizeof bytes, 0);
        // 0 means the peer closed the connection; a negative count is an error.
        if (count <= 0)
            break;
        received.append(bytes, static_cast<std::size_t>(count));
    }
    return received;
}
