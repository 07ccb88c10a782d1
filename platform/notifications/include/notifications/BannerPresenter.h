#pragma once

#include "notifications/Notification.h"
#include "notifications/Options.h"

#include <functional>

namespace notifications {

// Shows a notification inside the program's own window when the desktop has no notification
// service. The program's UI implements it; `onTap` is to be called when the user taps the banner.
class BannerPresenter {
public:
    virtual ~BannerPresenter() = default;
    virtual void present(const Notification& notification, PresentationOptions options, std::function<void()> onTap) = 0;
};

} // namespace notifications
