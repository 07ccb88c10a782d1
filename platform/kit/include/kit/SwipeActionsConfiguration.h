#pragma once

#include "kit/ContextualAction.h"

#include <vector>

namespace kit {

// The actions a leftward swipe reveals on a table row; the first lies at the trailing edge.
// With performsFirstActionWithFullSwipe a swipe across most of the row performs the first action.
struct SwipeActionsConfiguration {
    std::vector<ContextualAction> actions;
    bool performsFirstActionWithFullSwipe = true;
};

} // namespace kit
