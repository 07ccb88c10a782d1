#include "notifications/NotificationCenter.h"

#include "DesktopNotifier.h"
#include "dispatch/MainQueue.h"

#include <atomic>
#include <mutex>

namespace notifications {

namespace {

std::mutex currentMutex;
std::shared_ptr<NotificationCenter> currentCenter;

} // namespace

NotificationCenter::NotificationCenter()
    : alive_(std::make_shared<bool>(true))
{
    std::weak_ptr<bool> alive = alive_;
    desktop_ = std::make_unique<DesktopNotifier>(
        [this, alive](quint32 id, const QString& actionKey) {
            if (alive.expired())
                return;
            const auto found = shown_.constFind(id);
            if (found == shown_.constEnd())
                return;
            const Notification notification = *found;
            shown_.erase(found);
            tapped(notification, actionKey);
        },
        [this, alive](quint32 id) {
            if (!alive.expired())
                shown_.remove(id);
        });
}

NotificationCenter::~NotificationCenter()
{
    alive_.reset();
    desktop_.reset();
}

std::shared_ptr<NotificationCenter> NotificationCenter::current()
{
    std::lock_guard lock(currentMutex);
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
    delegate_ = std::move(delegate);
}

void NotificationCenter::requestAuthorization(AuthorizationOptions options, AuthorizationCompletion completion)
{
    grant(options);
    dispatch::MainQueue::async([completion = std::move(completion)] {
        if (completion)
            completion(true, std::nullopt);
    });
}

void NotificationCenter::setBannerPresenter(std::shared_ptr<BannerPresenter> presenter)
{
    bannerPresenter_ = std::move(presenter);
}

void NotificationCenter::deliver(const Notification& notification)
{
    auto delegate = delegate_.lock();
    if (!delegate)
        return;
    std::weak_ptr<bool> alive = alive_;
    auto answered = std::make_shared<std::atomic_bool>(false);
    delegate->willPresent(notification, [this, alive, answered, notification](PresentationOptions options) {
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
    if (!options.testFlag(PresentationOption::Banner) || !authorized_.testFlag(AuthorizationOption::Alert))
        return;
    if (!authorized_.testFlag(AuthorizationOption::Sound))
        options.setFlag(PresentationOption::Sound, false);
    std::weak_ptr<bool> alive = alive_;
    desktop_->notify(notification, options.testFlag(PresentationOption::Sound),
                     [this, alive, notification, options](std::optional<quint32> id) {
                         if (alive.expired())
                             return;
                         if (id)
                             shown_.insert(*id, notification);
                         else
                             presentBanner(notification, options);
                     });
}

void NotificationCenter::presentBanner(const Notification& notification, PresentationOptions options)
{
    if (!bannerPresenter_)
        return;
    std::weak_ptr<bool> alive = alive_;
    auto tappedOnce = std::make_shared<std::atomic_bool>(false);
    bannerPresenter_->present(notification, options, [this, alive, tappedOnce, notification] {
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
    auto delegate = delegate_.lock();
    if (!delegate)
        return;
    delegate->didReceive(NotificationResponse{notification, actionIdentifier}, [] {});
}

} // namespace notifications
