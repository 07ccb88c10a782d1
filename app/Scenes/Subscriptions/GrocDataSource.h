#pragma once

#include "app/Scenes/Subscriptions/SubscriptionRow.h"

#include "kit/TableViewDiffableDataSource.h"

namespace app {

// The subscriptions table's data source: section 0 of subscription rows.
class GrocDataSource final
    : public kit::TableViewDiffableDataSource<int, SubscriptionRow, std::hash<int>, SubscriptionRowHash> {
public:
    using TableViewDiffableDataSource::TableViewDiffableDataSource;
};

} // namespace app
