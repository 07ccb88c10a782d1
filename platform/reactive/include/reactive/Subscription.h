#pragma once

#include <functional>
#include <memory>

namespace rx {

class DisposeBag;

// A handle on one subscription. Copies share the same subscription; dropping every handle
// does not end it: only dispose() does (directly or through a DisposeBag).
// dispose() is idempotent and thread-safe; its teardown runs once, on the disposing thread.
// Every Subscription made or returned must be kept (in a DisposeBag or a member): a dropped one
// leaves its observer running for as long as the source lives.
class [[nodiscard("keep the subscription in a DisposeBag or a member, or its observer leaks")]] Subscription {
public:
    Subscription();
    explicit Subscription(std::function<void()> onDispose);

    void dispose();
    bool isDisposed() const;
    void disposed(DisposeBag& bag) const;

    // Adds work to run on dispose(); runs it at once when already disposed.
    void addTeardown(std::function<void()> teardown) const;

    // A callable that disposes this subscription if it still exists, without keeping it alive.
    std::function<void()> weakDisposer() const;

private:
    struct State;
    std::shared_ptr<State> m_state;
};

} // namespace rx
