#pragma once

#include "app/Scenes/SubscriptionsPhotos/SubscriptionsPhotosItem.h"
#include "app/Scenes/SubscriptionsPhotos/SubscriptionsPhotosSnapshot.h"

#include "reactive/BehaviorSubject.h"
#include "reactive/PublishSubject.h"

#include <QString>

namespace app {

// What the photos of a subscription ask of their view model, on the main thread.
class SubscriptionsPhotosViewModelInput {
public:
    virtual ~SubscriptionsPhotosViewModelInput() = default;

    // Opens the gallery on the item's photo among all photos of the subscription.
    virtual void select(const SubscriptionsPhotosItem& item) = 0;
};

// What the photos of a subscription read of their view model.
class SubscriptionsPhotosViewModelOutput {
public:
    virtual ~SubscriptionsPhotosViewModelOutput() = default;

    // Failure texts; nothing sends any yet.
    virtual rx::PublishSubject<QString> error() const = 0;
    // First an empty snapshot, then the subscription's, which never changes afterwards.
    virtual rx::BehaviorSubject<SubscriptionsPhotosSnapshot> snapshot() const = 0;
    // The subscription's title as stored.
    virtual QString title() const = 0;
};

class SubscriptionsPhotosViewModel : public SubscriptionsPhotosViewModelInput,
                                     public SubscriptionsPhotosViewModelOutput {};

} // namespace app
