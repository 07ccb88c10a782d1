#pragma once

#include "navigation/CoordinatorBase.h"
#include "navigation/Router.h"
#include "navigation/WeakRouter.h"

#include <memory>
#include <optional>
#include <utility>

namespace nav {

// A coordinator of Route over a new navigation controller: it is made with a first route, which
// it performs itself when it is first shown (start()) or first triggered, and it turns every route
// into a transition through prepareTransition(), which a subclass overrides. Make it with
// std::make_shared, so that weakRouter() has something to refer to.
template <class Route>
class NavigationCoordinator : public CoordinatorBase, public Router<Route> {
public:
    explicit NavigationCoordinator(Route initialRoute)
        : m_initialRoute(std::move(initialRoute))
    {
    }

    void start() override
    {
        if (!m_initialRoute)
            return;
        Route first = std::move(*m_initialRoute);
        m_initialRoute.reset();
        performTransition(prepareTransition(first), false);
    }

    void trigger(const Route& route, bool animated, TriggerCompletion completion = {}) override
    {
        start();
        performTransition(prepareTransition(route), animated, [completion = std::move(completion)] {
            if (completion)
                completion({});
        });
    }

    // A router that holds this coordinator weakly; a dead one when it is not in a shared pointer.
    WeakRouter<Route> weakRouter()
    {
        std::shared_ptr<CoordinatorBase> self = weak_from_this().lock();
        if (!self)
            return {};
        return WeakRouter<Route>(std::weak_ptr<Router<Route>>(std::shared_ptr<Router<Route>>(self, this)));
    }

protected:
    virtual Transition prepareTransition(const Route& route) = 0;

private:
    std::optional<Route> m_initialRoute;
};

} // namespace nav
