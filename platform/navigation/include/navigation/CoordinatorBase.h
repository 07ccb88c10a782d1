#pragma once

#include "navigation/Presentable.h"
#include "navigation/Transition.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <vector>

namespace nav {

class NavigationController;

// What every navigation coordinator shares, whatever its route type: the root navigation
// controller it owns and the performing of transitions on it. Coordinators live in shared
// pointers (their routers hold them weakly). Main thread only.
class CoordinatorBase : public Presentable, public std::enable_shared_from_this<CoordinatorBase> {
public:
    CoordinatorBase();
    ~CoordinatorBase() override;
    CoordinatorBase(const CoordinatorBase&) = delete;
    CoordinatorBase& operator=(const CoordinatorBase&) = delete;

    kit::ViewController* rootViewController() const override;
    NavigationController* navigationController() const { return m_root; }

    // The controller presented last above the root (the root when none is).
    kit::ViewController* topPresentedViewController() const;

    // Performs `transition`, animated as far as the global switch allows; `done` runs once it has finished.
    void performTransition(const Transition& transition, bool animated, std::function<void()> done = {});

private:
    void pruneChildren();

    QObject m_owner; // owns the root controller, so that presenting it never takes it over
    QPointer<NavigationController> m_root;
    std::vector<std::shared_ptr<Presentable>> m_children;
};

} // namespace nav
