/*
 * Holds at most one reply for a request that is answered later, with all state guarded by one
 * mutex. The first send stores the answer and runs the notify callback. expire instead runs the
 * timeout handler, or produces 504, if nothing was sent.
 */
#include "samplebackend/DeferredReply.h"

namespace samplebackend {

DeferredReply::DeferredReply(std::function<void()> notifySent) : m_notifySent(std::move(notifySent)) {}

bool DeferredReply::send(httplib::Response response)
{
    std::function<void()> notify;
    {
        std::lock_guard lock(m_mutex);
        if (m_finished)
            return false;
        m_finished = true;
        m_answer = std::move(response);
        notify = std::move(m_notifySent);
        m_timeoutHandler = nullptr;
    }
    // The callback runs outside the lock, so it may call answer without blocking on m_mutex.
    if (notify)
        notify();
    return true;
}

void DeferredReply::setTimeoutHandler(TimeoutHandler handler)
{
    std::lock_guard lock(m_mutex);
    if (!m_finished)
        m_timeoutHandler = std::move(handler);
}

std::optional<httplib::Response> DeferredReply::answer() const
{
    std::lock_guard lock(m_mutex);
    return m_answer;
}

httplib::Response DeferredReply::expire()
{
    TimeoutHandler handler;
    {
        std::lock_guard lock(m_mutex);
        // A reply sent before expiry wins over the timeout.
        if (m_answer)
            return *m_answer;
        m_finished = true;
        m_notifySent = nullptr;
        handler = std::move(m_timeoutHandler);
    }
    // Outside the lock: the handler may take locks of its own that a sender holds while sending.
    httplib::Response response;
    if (handler)
        handler(response);
    else
        response.status = 504;
    return response;
}

void DeferredReply::abandon()
{
    std::lock_guard lock(m_mutex);
    m_finished = true;
    m_notifySent = nullptr;
    m_timeoutHandler = nullptr;
}

} // namespace samplebackend
