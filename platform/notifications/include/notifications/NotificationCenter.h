#pragma once

#include "base/Error.h"
#include "notifications/BannerPresenter.h"
#include "notifications/Notification.h"
#include "notifications/NotificationCenterDelegate.h"
#include "notifications/Options.h"

#include <QHash>

#include <functional>
#include <memory>
#include <optional>

namespace notifications {

class DesktopNotifier;

// The program's notification centre. Shows notifications through the desktop notification
// service (org.freedesktop.Notifications over the session D-Bus), where invoking the
// notification's default action is a tap; where that service is absent, through the in-app
// banner presenter, whose banner is tappable too. Use it on the main thread.
class NotificationCenter {
public:
    using AuthorizationCompletion = std::function<void(bool granted, std::optional<base::Error> error)>;

    NotificationCenter();
    virtual ~NotificationCenter();
    NotificationCenter(const NotificationCenter&) = delete;
    NotificationCenter& operator=(const NotificationCenter&) = delete;

    // The process's centre, made on first use.
    static std::shared_ptr<NotificationCenter> current();
    // Replaces the process's centre (for embedding programs and tests).
    static void setCurrent(std::shared_ptr<NotificationCenter> center);

    void setDelegate(std::weak_ptr<NotificationCenterDelegate> delegate);

    // Asks for permission to show notifications in the given ways. The desktop asks the user
    // nothing, so every requested option is granted. The answer arrives on a later turn of
    // the main event loop.
    virtual void requestAuthorization(AuthorizationOptions options, AuthorizationCompletion completion);
    AuthorizationOptions authorizedOptions() const { return m_authorized; }

    void setBannerPresenter(std::shared_ptr<BannerPresenter> presenter);

    // A notification arrived while the program runs: the delegate decides how it shows
    // (nothing is shown without a delegate, or without permission for alerts).
    void deliver(const Notification& notification);

protected:
    void grant(AuthorizationOptions options) { m_authorized |= options; }

private:
    void present(const Notification& notification, PresentationOptions options);
    void presentBanner(const Notification& notification, PresentationOptions options);
    void tapped(const Notification& notification, const QString& actionIdentifier);

    std::weak_ptr<NotificationCenterDelegate> m_delegate;
    std::shared_ptr<BannerPresenter> m_bannerPresenter;
    AuthorizationOptions m_authorized;
    // Notifications the desktop service shows, by its id, to tell our taps from other programs'.
    QHash<quint32, Notification> m_shown;
    std::unique_ptr<DesktopNotifier> m_desktop;
    std::shared_ptr<bool> m_alive;
};

} // namespace notifications
