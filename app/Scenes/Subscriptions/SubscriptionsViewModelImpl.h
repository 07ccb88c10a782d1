#pragma once

#include "app/MainRoute.h"
#include "app/Scenes/Subscriptions/SubscriptionsViewModel.h"

#include "base/Result.h"
#include "core/SubscriptionsLayer.h"
#include "reactive/PublishSubject.h"

#include <QList>

#include <memory>
#include <mutex>
#include <vector>

namespace app {

// The logic behind the subscriptions list. It loads the list once, when it is made; a delete's
// reply replaces the whole list. Service replies may arrive on any thread and are published
// there; everything handed to the service holds the view model weakly.
class SubscriptionsViewModelImpl final : public SubscriptionsViewModel,
                                         public std::enable_shared_from_this<SubscriptionsViewModelImpl> {
    struct Token {};

public:
    // Made and then loading.
    static std::shared_ptr<SubscriptionsViewModelImpl> create(MainRouter router,
                                                              std::shared_ptr<core::SubscriptionsLayer> subscriptionsLayer);

    SubscriptionsViewModelImpl(Token, MainRouter router, std::shared_ptr<core::SubscriptionsLayer> subscriptionsLayer);

    // One section 0 holding every subscription of `list` in order, repeats included.
    static SubscriptionsSnapshot makeSnapshot(const QList<core::Subscription>& list);

    // Input
    void deleteSubscription(const core::Subscription& subscription) override;
    void openSubscription(const core::Subscription& subscription) override;
    void close() override;

    // Output
    rx::Observable<QString> error() const override;
    rx::BehaviorSubject<SubscriptionsSnapshot> snapshot() const override { return m_snapshot; }
    rx::BehaviorSubject<bool> isLoading() const override { return m_isLoading; }

private:
    void loadSubscriptions();
    core::SubscriptionsLayer::ListCompletion listCompletion();
    void handle(const base::Result<QList<core::Subscription>>& result);
    void publishError(const QString& text);

    std::shared_ptr<core::SubscriptionsLayer> m_subscriptionsLayer;
    MainRouter m_router;
    rx::PublishSubject<QString> m_error;
    rx::BehaviorSubject<SubscriptionsSnapshot> m_snapshot{SubscriptionsSnapshot()};
    rx::BehaviorSubject<bool> m_isLoading{false};

    // Failures published before error() had an observer wait here for the first one.
    mutable std::mutex m_errorMutex;
    mutable bool m_errorObserved = false;
    mutable std::vector<QString> m_heldErrors;
};

} // namespace app
