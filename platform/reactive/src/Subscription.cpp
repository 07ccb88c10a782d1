/*
 * A subscription is a handle on shared state, so its copies dispose the same thing; dispose() runs
 * the registered teardowns once, in the order they were added, outside the lock.
 */
#include "reactive/Subscription.h"

#include "reactive/DisposeBag.h"

#include <atomic>
#include <mutex>
#include <vector>

namespace rx {

struct Subscription::State {
    std::atomic<bool> disposed{false};
    std::mutex mutex;
    std::vector<std::function<void()>> teardowns;
};

Subscription::Subscription()
    : m_state(std::make_shared<State>())
{
}

Subscription::Subscription(std::function<void()> onDispose)
    : Subscription()
{
    if (onDispose)
        m_state->teardowns.push_back(std::move(onDispose));
}

void Subscription::dispose()
{
    std::vector<std::function<void()>> teardowns;
    {
        std::lock_guard lock(m_state->mutex);
        // The exchange makes any later dispose a no-op, even from another thread.
        if (m_state->disposed.exchange(true))
            return;
        teardowns.swap(m_state->teardowns);
    }
    for (auto& teardown : teardowns)
        teardown();
}

bool Subscription::isDisposed() const { return m_state->disposed.load(); }

void Subscription::disposed(DisposeBag& bag) const { bag.add(*this); }

void Subscription::addTeardown(std::function<void()> teardown) const
{
    if (!teardown)
        return;
    {
        std::lock_guard lock(m_state->mutex);
        if (!m_state->disposed.load()) {
            m_state->teardowns.push_back(std::move(teardown));
            return;
        }
    }
    // When the subscription is already disposed, the teardown runs at once instead of being
    // stored, so it is never lost.
    teardown();
}

std::function<void()> Subscription::weakDisposer() const
{
    // The state is held weakly, so the disposer keeps nothing alive; after every copy is gone it
    // does nothing.
    return [weak = std::weak_ptr<State>(m_state)] {
        if (auto state = weak.lock()) {
            Subscription alive;
            alive.m_state = std::move(state);
            alive.dispose();
        }
    };
}

} // namespace rx
