#pragma once

#include "app/Scenes/Subscriptions/SubscriptionRow.h"

#include "kit/DiffableDataSourceSnapshot.h"

namespace app {

// What the subscriptions table shows: section 0 with one row per subscription, in reply order.
using SubscriptionsSnapshot = kit::DiffableDataSourceSnapshot<int, SubscriptionRow, std::hash<int>, SubscriptionRowHash>;

} // namespace app
