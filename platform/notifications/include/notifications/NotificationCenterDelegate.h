#pragma once

#include "notifications/Notification.h"
#include "notifications/Options.h"

#include <functional>

namespace notifications {

// Decides how notifications show while the program runs and hears of the user's taps.
// Called on the main thread.
class NotificationCenterDelegate {
public:
    virtual ~NotificationCenterDelegate() = default;

    // A notification arrived while the program runs: answer, once, how to show it.
    virtual void willPresent(const Notification& notification,
                             std::function<void(PresentationOptions)> completionHandler) = 0;

    // The user opened a notification; call the completion handler once when done.
    virtual void didReceive(const NotificationResponse& response, std::function<void()> completionHandler) = 0;
};

} // namespace notifications
