/*
 * Drives the subscriptions list. create puts the view model behind a shared pointer and starts the
 * first fetch. A load and a delete both raise isLoading and give the layer the same weakly held
 * completion; the reply becomes either a new snapshot or a failure text, and then isLoading drops.
 * Failures that arrive before error() has an observer are kept under a mutex and handed to its
 * first observer. Opening and closing go through the router.
 */
#include "app/Scenes/Subscriptions/SubscriptionsViewModelImpl.h"

#include <QHash>

#include <utility>

namespace app {

// The fetch starts here, not in the constructor: weak_from_this is empty until make_shared has
// handed the object to a shared_ptr. The private Token keeps construction behind this function.
std::shared_ptr<SubscriptionsViewModelImpl> SubscriptionsViewModelImpl::create(
    MainRouter router, std::shared_ptr<core::SubscriptionsLayer> subscriptionsLayer)
{
    auto viewModel = std::make_shared<SubscriptionsViewModelImpl>(Token{}, std::move(router), std::move(subscriptionsLayer));
    viewModel->loadSubscriptions();
    return viewModel;
}

SubscriptionsViewModelImpl::SubscriptionsViewModelImpl(Token, MainRouter router,
                                                       std::shared_ptr<core::SubscriptionsLayer> subscriptionsLayer)
    : m_subscriptionsLayer(std::move(subscriptionsLayer))
    , m_router(std::move(router))
{
}

// Each row pairs a subscription with how many equal ones came before it, so repeats get distinct
// identities. For [A, B, A] the rows are (A,0), (B,0), (A,1). An empty list still gives section 0
// with no rows, unlike the initial snapshot, which has no sections.
SubscriptionsSnapshot SubscriptionsViewModelImpl::makeSnapshot(const QList<core::Subscription>& list)
{
    SubscriptionsSnapshot snapshot;
    snapshot.appendSections({0});
    std::vector<SubscriptionRow> rows;
    rows.reserve(size_t(list.size()));
    QHash<core::Subscription, int> seen;
    for (const core::Subscription& subscription : list)
        rows.push_back({subscription, seen[subscription]++});
    snapshot.appendItems(rows, 0);
    return snapshot;
}

void SubscriptionsViewModelImpl::loadSubscriptions()
{
    m_isLoading.onNext(true);
    m_subscriptionsLayer->fetchSubscriptions(listCompletion());
}

void SubscriptionsViewModelImpl::deleteSubscription(const core::Subscription& subscription)
{
    m_isLoading.onNext(true);
    m_subscriptionsLayer->deleteSubscription(subscription, listCompletion());
}

void SubscriptionsViewModelImpl::openSubscription(const core::Subscription& subscription)
{
    // A missing newCount counts as 0, the same rule SubscriptionCell::hasNewPhotos uses. Only rows
    // that show the chevron open.
    if (subscription.newCount.value_or(0) >= 1)
        m_router.trigger(route::List{subscription}, true);
}

void SubscriptionsViewModelImpl::close() { m_router.trigger(route::Dismiss{}, true); }

// Loads and deletes share this closure, so a delete's reply replaces the whole table. A reply that
// arrives after the view model is gone is dropped.
core::SubscriptionsLayer::ListCompletion SubscriptionsViewModelImpl::listCompletion()
{
    return [weak = weak_from_this()](base::Result<QList<core::Subscription>> result) {
        if (auto self = weak.lock())
            self->handle(result);
    };
}

// Runs on the reply's thread. isLoading becomes false only after the new snapshot or failure has
// been published.
void SubscriptionsViewModelImpl::handle(const base::Result<QList<core::Subscription>>& result)
{
    if (result)
        m_snapshot.onNext(makeSnapshot(*result));
    else
        publishError(result.error().localizedDescription());
    m_isLoading.onNext(false);
}

// The flag is read under the same mutex that error() holds while it attaches and drains. Each
// failure is therefore either held for the first observer or sent through the subject. onNext runs
// outside the lock.
void SubscriptionsViewModelImpl::publishError(const QString& text)
{
    {
        std::lock_guard lock(m_errorMutex);
        if (!m_errorObserved) {
            m_heldErrors.push_back(text);
            return;
        }
    }
    m_error.onNext(text);
}

// Every subscription attaches to the shared subject. Only the first one after creation takes the
// held failures, because the exchange empties the vector. Once the view model is gone, subscribing
// just attaches to the subject.
rx::Observable<QString> SubscriptionsViewModelImpl::error() const
{
    return rx::Observable<QString>::create(
        [weak = weak_from_this(), subject = m_error](const rx::Observable<QString>::Observer& observer) {
            const auto self = weak.lock();
            if (!self)
                return subject.asObservable().subscribe(observer);
            std::vector<QString> held;
            rx::Subscription subscription;
            {
                // Attached before the held failures are taken, so that none falls between the two.
                std::lock_guard lock(self->m_errorMutex);
                subscription = subject.asObservable().subscribe(observer);
                held = std::exchange(self->m_heldErrors, {});
                self->m_errorObserved = true;
            }
            for (const QString& text : held)
                observer(text);
            return subscription;
        });
}

} // namespace app
