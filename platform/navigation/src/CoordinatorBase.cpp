/*
 * Owns a root NavigationController through m_owner and performs Transitions on it. Coordinators
 * presented as children are kept in m_children for as long as their roots stay presented.
 * pruneChildren runs before every transition and after every dismissal, dropping children whose
 * root no longer has a presenting controller.
 */
#include "navigation/CoordinatorBase.h"

#include "navigation/Animations.h"
#include "navigation/NavigationController.h"

#include "dispatch/MainQueue.h"
#include "dispatch/ThreadChecks.h"

namespace nav {

CoordinatorBase::CoordinatorBase()
    : m_root(new NavigationController(&m_owner))
{
}

CoordinatorBase::~CoordinatorBase()
{
    m_children.clear();
    // Children go first; deleting the root removes it from m_owner's children, so m_owner does not
    // delete it a second time.
    delete m_root.data();
}

kit::ViewController* CoordinatorBase::rootViewController() const { return m_root; }

kit::ViewController* CoordinatorBase::topPresentedViewController() const
{
    kit::ViewController* top = m_root;
    while (top && top->presentedViewController())
        top = top->presentedViewController();
    return top;
}

void CoordinatorBase::pruneChildren()
{
    std::erase_if(m_children, [](const std::shared_ptr<Presentable>& child) {
        kit::ViewController* root = child->rootViewController();
        // A child is dropped when it has no root or its root is no longer presented.
        return !root || !root->presentingViewController();
    });
}

void CoordinatorBase::performTransition(const Transition& transition, bool animated, std::function<void()> done)
{
    YM_ASSERT_MAIN_THREAD();
    pruneChildren();
    const bool animate = shouldAnimate(animated);
    // A no-op stands in for an empty completion, so each branch can call it unconditionally.
    if (!done)
        done = [] {};
    switch (transition.kind()) {
    case Transition::Kind::set:
        m_root->setViewControllers(transition.controllers(), animate, std::move(done));
        return;
    case Transition::Kind::push:
        m_root->pushViewController(transition.controllers().front(), animate, std::move(done));
        return;
    case Transition::Kind::present: {
        kit::ViewController* presented = transition.controllers().empty() ? nullptr : transition.controllers().front();
        if (const auto& child = transition.presentable()) {
            // A presented coordinator is started before its root is shown, and its root replaces
            // any given controller.
            child->start();
            presented = child->rootViewController();
            m_children.push_back(child);
        }
        topPresentedViewController()->present(presented, animate, std::move(done));
        return;
    }
    case Transition::Kind::dismiss: {
        kit::ViewController* top = topPresentedViewController();
        // Held weakly so a pending dismissal does not keep the coordinator alive; `done` still
        // runs if it is gone.
        std::weak_ptr<CoordinatorBase> self = weak_from_this();
        top->dismiss(animate, [self, done = std::move(done)] {
            if (auto coordinator = self.lock())
                coordinator->pruneChildren();
            done();
        });
        return;
    }
    case Transition::Kind::none:
        // Even an empty transition completes on a later turn of the main queue, like the
        // controller's completions.
        dispatch::MainQueue::async(std::move(done));
        return;
    }
}

} // namespace nav
