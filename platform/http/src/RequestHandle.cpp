/*
 * Lets a caller cancel a running request at most once. markFinished drops the callback, so a
 * cancel after the outcome does nothing.
 */
#include "http/RequestHandle.h"

#include <utility>

namespace http {

RequestHandle::RequestHandle(std::function<void()> onCancel) : m_onCancel(std::move(onCancel)) {}

void RequestHandle::cancel()
{
    if (m_finished)
        return;
    m_finished = true;
    if (auto onCancel = std::exchange(m_onCancel, nullptr))
        onCancel();
}

bool RequestHandle::isFinished() const
{
    return m_finished;
}

void RequestHandle::markFinished()
{
    m_finished = true;
    m_onCancel = nullptr;
}

} // namespace http
