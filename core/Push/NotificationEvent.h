#pragma once

#include "core/Push/NotificationType.h"

#include <any>

namespace core {

// A handled push notification: its kind and what it carries. The push processor publishes
// events whose data is of any type (NotificationEvent<std::any>); for `newPhotos` the data
// is a QList<Photo>.
template <class Data>
struct NotificationEvent {
    NotificationType type;
    Data data;
};

} // namespace core
