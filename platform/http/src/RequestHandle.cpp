#include "http/RequestHandle.h"

#include <utility>

namespace http {

RequestHandle::RequestHandle(std::function<void()> onCancel) : onCancel_(std::move(onCancel)) {}

void RequestHandle::cancel()
{
    if (finished_)
        return;
    finished_ = true;
    if (auto onCancel = std::exchange(onCancel_, nullptr))
        onCancel();
}

bool RequestHandle::isFinished() const
{
    return finished_;
}

void RequestHandle::markFinished()
{
    finished_ = true;
    onCancel_ = nullptr;
}

} // namespace http
