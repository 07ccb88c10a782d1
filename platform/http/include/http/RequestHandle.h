#pragma once

#include <functional>

namespace http {

// A running request, shared between the session and its caller. Used on the main thread.
class RequestHandle {
public:
    // `onCancel` runs on the first cancel() made before the request has finished.
    explicit RequestHandle(std::function<void()> onCancel = {});

    RequestHandle(const RequestHandle&) = delete;
    RequestHandle& operator=(const RequestHandle&) = delete;

    // Stops the request; its completion then receives a Cancelled error. Cancelling a
    // finished (or already cancelled) request does nothing.
    void cancel();

    // True once the request's outcome is settled (completed, failed or cancelled).
    bool isFinished() const;

    // Called by whoever runs the request when its outcome is settled; later cancels do nothing.
    void markFinished();

private:
    std::function<void()> m_onCancel;
    bool m_finished = false;
};

} // namespace http
