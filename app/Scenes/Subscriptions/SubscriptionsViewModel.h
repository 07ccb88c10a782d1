#pragma once

#include "app/Scenes/Subscriptions/SubscriptionsSnapshot.h"

#include "core/Subscription.h"
#include "reactive/BehaviorSubject.h"
#include "reactive/Observable.h"

#include <QString>

namespace app {

// What the subscriptions list asks of its view model, on the main thread.
class SubscriptionsViewModelInput {
public:
    virtual ~SubscriptionsViewModelInput() = default;

    // Deletes the subscription; the reply's list then replaces the table.
    virtual void deleteSubscription(const core::Subscription& subscription) = 0;
    // Opens the subscription's photos when it has new ones; otherwise does nothing.
    virtual void openSubscription(const core::Subscription& subscription) = 0;
    virtual void close() = 0;
};

// What the subscriptions list reads of its view model. The streams may emit on any thread.
class SubscriptionsViewModelOutput {
public:
    virtual ~SubscriptionsViewModelOutput() = default;

    // Failure texts of loads and deletes. A failure that came before anyone observed the stream
    // reaches its first observer.
    virtual rx::Observable<QString> error() const = 0;
    // First an empty snapshot (no sections), then section 0 with the last list received.
    virtual rx::BehaviorSubject<SubscriptionsSnapshot> snapshot() const = 0;
    // True while a load or a delete runs.
    virtual rx::BehaviorSubject<bool> isLoading() const = 0;
};

class SubscriptionsViewModel : public SubscriptionsViewModelInput, public SubscriptionsViewModelOutput {};

} // namespace app
