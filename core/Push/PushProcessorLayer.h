#pragma once

#include "core/Push/NotificationEvent.h"
#include "reactive/Observable.h"

#include <QVariantMap>

#include <functional>
#include <memory>
#include <optional>

namespace core {

// Turns the payloads of tapped notifications into events.
class PushProcessorLayer {
public:
    using Initializer = std::function<std::shared_ptr<PushProcessorLayer>()>;
    using Event = std::optional<NotificationEvent<std::any>>;

    virtual ~PushProcessorLayer() = default;

    // The latest event (absent until the first one), replayed to every new subscriber.
    virtual rx::Observable<Event> event() const = 0;
    // Handles a notification's payload on the caller's thread and publishes there.
    virtual void process(const QVariantMap& userInfo) = 0;
};

} // namespace core
