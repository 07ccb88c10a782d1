#pragma once

#include "app/MainRoute.h"
#include "app/Scenes/SubscriptionsPhotos/SubscriptionsPhotosViewModel.h"

#include "core/Subscription.h"

namespace app {

// The photos of one subscription as they were when the list opened them: every delivery a section,
// in the order of the list, every photo an item.
//
// Each photo id and each delivery time appears once in a snapshot, so repeats are folded, never
// dropped: deliveries made at the same time share the section of the first of them (the later
// ones' photos follow its own), and a photo reported again stays where it was first reported. The
// gallery opens on the photos in the order the grid shows them.
class SubscriptionsPhotosViewModelImpl final : public SubscriptionsPhotosViewModel {
public:
    SubscriptionsPhotosViewModelImpl(MainRouter router, core::Subscription subscription);

    // The snapshot of `subscription`.
    static SubscriptionsPhotosSnapshot makeSnapshot(const core::Subscription& subscription);

    // Input
    void select(const SubscriptionsPhotosItem& item) override;

    // Output
    rx::PublishSubject<QString> error() const override { return m_error; }
    rx::BehaviorSubject<SubscriptionsPhotosSnapshot> snapshot() const override { return m_snapshot; }
    QString title() const override { return m_subscription.title; }

private:
    core::Subscription m_subscription;
    MainRouter m_router;
    rx::PublishSubject<QString> m_error;
    rx::BehaviorSubject<SubscriptionsPhotosSnapshot> m_snapshot{SubscriptionsPhotosSnapshot()};
};

} // namespace app
