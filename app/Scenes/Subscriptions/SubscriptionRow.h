#pragma once

#include "core/Subscription.h"

#include <cstddef>

namespace app {

// One row of the subscriptions table: a subscription of the reply and how many equal ones came
// before it. A reply may repeat a subscription (equal in every field); each entry keeps its row,
// the repeats told apart by `occurrence` (0 for the first).
struct SubscriptionRow {
    core::Subscription subscription;
    int occurrence = 0;

    friend bool operator==(const SubscriptionRow&, const SubscriptionRow&) = default;
};

struct SubscriptionRowHash {
    size_t operator()(const SubscriptionRow& row) const noexcept
    {
        return core::qHash(row.subscription, size_t(row.occurrence));
    }
};

} // namespace app
