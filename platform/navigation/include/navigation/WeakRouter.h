#pragma once

#include "navigation/Errors.h"
#include "navigation/Router.h"

#include <memory>
#include <utility>

namespace nav {

// A router for Route that holds whatever performs the routes weakly, so that a screen holding it
// never keeps its coordinator alive. Once that is gone a trigger does nothing except tell its
// completion, if any, Errors::coordinatorGone. A default-made router is such a router from the start.
template <class Route>
class WeakRouter {
public:
    WeakRouter() = default;
    explicit WeakRouter(std::weak_ptr<Router<Route>> router)
        : m_router(std::move(router))
    {
    }

    void trigger(const Route& route, bool animated, TriggerCompletion completion = {}) const
    {
        if (auto router = m_router.lock())
            router->trigger(route, animated, std::move(completion));
        else if (completion)
            completion(base::failure(make(Errors::coordinatorGone)));
    }

    bool isAlive() const { return !m_router.expired(); }

private:
    std::weak_ptr<Router<Route>> m_router;
};

} // namespace nav
