/*
 * Routes notifications to the desktop notification service and routes taps back to the delegate,
 * falling back to an in-process banner presenter when the service gives no id. deliver asks the
 * delegate how to present, and the answer hops to the main thread. present then filters by the
 * granted options and hands off to DesktopNotifier. Notifications the service shows wait in
 * m_shown, keyed by service id, until an action or close arrives. Every callback holds a weak_ptr
 * to m_alive and does nothing once the center is destroyed.
 */
#include "notifications/NotificationCenter.h"

#include "DesktopNotifier.h"
#include "dispatch/MainQueue.h"
#include "dispatch/ThreadChecks.h"

#include <atomic>
#include <mutex>

namespace notifications {

namespace {

// Guards currentCenter, so current() and setCurrent() may be called from any thread.
std::mutex currentMutex;
std::shared_ptr<NotificationCenter> currentCenter;

} // namespace

NotificationCenter::NotificationCenter()
    : m_alive(std::make_shared<bool>(true))
{
    // The handlers capture this plus a weak copy of m_alive. The destructor resets m_alive first,
    // so a handler arriving late returns instead of touching a destroyed center.
    std::weak_ptr<bool> alive = m_alive;
    m_desktop = std::make_unique<DesktopNotifier>(
        [this, alive](quint32 id, const QString& actionKey) {
            if (alive.expired())
                return;
            const auto found = m_shown.constFind(id);
            if (found == m_shown.constEnd())
                return;
            // Copied before the erase, since erasing invalidates the iterator. Removing the entry
            // first also means a second action for the same id finds nothing.
            const Notification notification = *found;
            m_shown.erase(found);
            tapped(notification, actionKey);
        },
        [this, alive](quint32 id) {
            if (!alive.expired())
                m_shown.remove(id);
        });
}

NotificationCenter::~NotificationCenter()
{
    // Order matters: expiring the alive token before destroying the notifier turns any callback
    // fired during teardown into a no-op.
    m_alive.reset();
    m_desktop.reset();
}

std::shared_ptr<NotificationCenter> NotificationCenter::current()
{
    std::lock_guard lock(currentMutex);
    // Made lazily on first use; after setCurrent(nullptr) the next call makes a fresh center.
    if (!currentCenter)
        currentCenter = std::make_shared<NotificationCenter>();
    return currentCenter;
}

void NotificationCenter::setCurrent(std::shared_ptr<NotificationCenter> center)
{
    std::lock_guard lock(currentMutex);
    currentCenter = std::move(center);
}

void NotificationCenter::setDelegate(std::weak_ptr<NotificationCenterDelegate> delegate)
{
    m_delegate = std::move(delegate);
}

void NotificationCenter::requestAuthorization(AuthorizationOptions options, AuthorizationCompletion completion)
{
    YM_ASSERT_MAIN_THREAD();
    grant(options);
    // The completion always reports success, and always later on the main queue, never inside this
    // call.
    dispatch::MainQueue::async([completion = std::move(completion)] {
        if (completion)
            completion(true, std::nullopt);
    });
}

void NotificationCenter::setBannerPresenter(std::shared_ptr<BannerPresenter> presenter)
{
    m_bannerPresenter = std::move(presenter);
}

void NotificationCenter::deliver(const Notification& notification)
{
    YM_ASSERT_MAIN_THREAD();
    auto delegate = m_delegate.lock();
    if (!delegate)
        return;
    std::weak_ptr<bool> alive = m_alive;
    auto answered = std::make_shared<std::atomic_bool>(false);
    delegate->willPresent(notification, [this, alive, answered, notification](PresentationOptions options) {
        // Only the first answer counts, so a delegate that calls the handler twice shows the
        // notification once.
        if (answered->exchange(true))
            return;
        // The delegate may answer from any thread; showing happens on the main thread.
        dispatch::MainQueue::async([this, alive, notification, options] {
            if (!alive.expired())
                present(notification, options);
        });
    });
}

void NotificationCenter::present(const Notification& notification, PresentationOptions options)
{
    // Shown only when the delegate asked for a banner and alerts were authorised. Sound is dropped
    // unless it was authorised too.
    if (!options.testFlag(PresentationOption::Banner) || !m_authorized.testFlag(AuthorizationOption::Alert))
        return;
    if (!m_authorized.testFlag(AuthorizationOption::Sound))
        options.setFlag(PresentationOption::Sound, false);
    std::weak_ptr<bool> alive = m_alive;
    m_desktop->notify(notification, options.testFlag(PresentationOption::Sound),
                     [this, alive, notification, options](std::optional<quint32> id) {
                         if (alive.expired())
                             return;
                         // An id means the service shows the notification, so it is kept for the
                         // later action or close. No id (no bus or no service) falls back to the
                         // in-process banner.
                         if (id)
                             m_shown.insert(*id, notification);
                         else
                             presentBanner(notification, options);
                     });
}

void NotificationCenter::presentBanner(const Notification& notification, PresentationOptions options)
{
    if (!m_bannerPresenter)
        return;
    std::weak_ptr<bool> alive = m_alive;
    auto tappedOnce = std::make_shared<std::atomic_bool>(false);
    m_bannerPresenter->present(notification, options, [this, alive, tappedOnce, notification] {
        // A banner tapped more than once reports a single tap, with the default action identifier.
        if (tappedOnce->exchange(true))
            return;
        dispatch::MainQueue::async([this, alive, notification] {
            if (!alive.expired())
                tapped(notification, defaultActionIdentifier());
        });
    });
}

void NotificationCenter::tapped(const Notification& notification, const QString& actionIdentifier)
{
    auto delegate = m_delegate.lock();
    if (!delegate)
        return;
    // The delegate's completion is an empty handler; nothing waits for it.
    delegate->didReceive(NotificationResponse{notification, actionIdentifier}, [] {});
}

} // namespace notifications
