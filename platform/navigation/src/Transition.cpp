/*
 * Factory functions build Transition values: set and push carry view controllers, present carries
 * either one controller or a Presentable coordinator, and dismiss and none carry neither. Each one
 * goes through the single constructor that takes a kind, controllers and an optional presentable.
 */
#include "navigation/Transition.h"

namespace nav {

Transition::Transition(Kind kind, std::vector<kit::ViewController*> controllers, std::shared_ptr<Presentable> presentable)
    : m_kind(kind)
    , m_controllers(std::move(controllers))
    , m_presentable(std::move(presentable))
{
}

Transition Transition::set(std::vector<kit::ViewController*> controllers) { return Transition(Kind::set, std::move(controllers)); }

Transition Transition::present(kit::ViewController* controller) { return Transition(Kind::present, {controller}); }

Transition Transition::present(std::shared_ptr<Presentable> coordinator)
{
    return Transition(Kind::present, {}, std::move(coordinator));
}

Transition Transition::push(kit::ViewController* controller) { return Transition(Kind::push, {controller}); }

Transition Transition::dismiss() { return Transition(Kind::dismiss); }

Transition Transition::none() { return Transition(Kind::none); }

} // namespace nav
