#pragma once

#include "kit/IndexPath.h"
#include "kit/ScrollViewDelegate.h"
#include "kit/SwipeActionsConfiguration.h"

#include <optional>

namespace kit {

class TableView;

// What a table view tells its delegate beyond the scroll view's reports, and what it asks.
// The defaults highlight and select every row and give no swipe actions.
class TableViewDelegate : public ScrollViewDelegate {
public:
    // A press on the row highlights its cell while the finger stays down, when this allows it.
    virtual bool shouldHighlightRow(TableView*, const IndexPath&) { return true; }
    // A tap on the row asks first; false leaves the tap without effect.
    virtual bool shouldSelectRow(TableView*, const IndexPath&) { return true; }
    virtual void didSelectRow(TableView*, const IndexPath&) {}
    // The actions that a leftward swipe on the row reveals; none (or no actions) means no swipe.
    virtual std::optional<SwipeActionsConfiguration> trailingSwipeActions(TableView*, const IndexPath&)
    {
        return std::nullopt;
    }
};

} // namespace kit
