/*
 * Keeps subscriptions so they are disposed together, at the latest when the bag is destroyed;
 * add() now and then drops entries already disposed.
 */
#include "reactive/DisposeBag.h"

#include <algorithm>

namespace rx {

DisposeBag::~DisposeBag() { dispose(); }

void DisposeBag::add(Subscription subscription)
{
    std::lock_guard lock(m_mutex);
    m_subscriptions.push_back(std::move(subscription));
    if (m_subscriptions.size() >= m_pruneAt) {
        std::erase_if(m_subscriptions, [](const Subscription& s) { return s.isDisposed(); });
        // The next prune waits until the list doubles, but never below 64 entries.
        m_pruneAt = std::max<size_t>(64, 2 * m_subscriptions.size());
    }
}

void DisposeBag::dispose()
{
    std::vector<Subscription> subscriptions;
    {
        std::lock_guard lock(m_mutex);
        // Taken out under the lock, then disposed without it, so a teardown may use this bag.
        subscriptions.swap(m_subscriptions);
    }
    for (auto& subscription : subscriptions)
        subscription.dispose();
}

} // namespace rx
