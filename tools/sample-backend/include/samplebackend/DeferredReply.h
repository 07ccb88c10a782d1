#pragma once

#include <httplib.h>

#include <functional>
#include <mutex>
#include <optional>

namespace samplebackend {

// The answer to a request whose handler gave up its worker to wait for something (a long
// poll): whoever has the answer sends it, from any thread; the connection meanwhile waits
// on the server's connection loop without a thread of its own. Made by Server::defer.
//
// - Only the first answer counts: send() after an answer, the time-out or the server's stop
//   does nothing and returns false.
// - When no answer comes within the wait, the time-out handler fills the answer on the
//   connection loop's thread, so it must be quick and must not block; without one the
//   answer is 504.
// - Only plain answers (status, headers, body), no content providers.
class DeferredReply {
public:
    using TimeoutHandler = std::function<void(httplib::Response&)>;

    explicit DeferredReply(std::function<void()> notifySent);

    bool send(httplib::Response response);
    void setTimeoutHandler(TimeoutHandler handler);

    // For the connection loop: the sent answer, if any.
    std::optional<httplib::Response> answer() const;
    // For the connection loop when the wait is over: the sent answer, else the time-out's.
    httplib::Response expire();
    // For the connection loop when the server stops: nothing will be answered.
    void abandon();

private:
    mutable std::mutex m_mutex;
    bool m_finished = false; // answered, timed out or abandoned
    std::optional<httplib::Response> m_answer;
    std::function<void()> m_notifySent;
    TimeoutHandler m_timeoutHandler;
};

} // namespace samplebackend
