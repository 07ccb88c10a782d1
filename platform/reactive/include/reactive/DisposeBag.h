#pragma once

#include "reactive/Subscription.h"

#include <mutex>
#include <vector>

namespace rx {

// Owns subscriptions: dispose() or destruction disposes every subscription added so far.
// The bag can be reused after dispose(). Thread-safe.
class DisposeBag {
public:
    DisposeBag() = default;
    ~DisposeBag();
    DisposeBag(const DisposeBag&) = delete;
    DisposeBag& operator=(const DisposeBag&) = delete;

    void add(Subscription subscription);
    void dispose();

private:
    std::mutex m_mutex;
    std::vector<Subscription> m_subscriptions;
    size_t m_pruneAt = 64; // subscriptions disposed elsewhere are dropped when the list grows
};

} // namespace rx
