#pragma once

#include "base/Result.h"

#include <functional>

namespace nav {

// Told once a triggered route's transition has finished, or why it was not performed.
using TriggerCompletion = std::function<void(base::Result<void>)>;

// Performs routes of type Route.
template <class Route>
class Router {
public:
    virtual ~Router() = default;
    virtual void trigger(const Route& route, bool animated, TriggerCompletion completion = {}) = 0;
};

} // namespace nav
