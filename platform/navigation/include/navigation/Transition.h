#pragma once

#include "navigation/Presentable.h"

#include <memory>
#include <vector>

namespace kit {
class ViewController;
}

namespace nav {

// What a coordinator does for a route, on its root navigation controller:
// - set: the stack becomes exactly the given controllers;
// - present: the controller (or another coordinator's root) is presented modally from the
//   top-most controller presented above the root (the root itself when nothing is), in the
//   presented controller's own presentation style; a presented coordinator is kept alive by the
//   presenting one while its root stays presented;
// - push: the controller is pushed onto the stack;
// - dismiss: the top-most controller presented above the root is dismissed; with nothing
//   presented, the root itself (if it was presented);
// - none: nothing happens.
class Transition {
public:
    enum class Kind { set, present, push, dismiss, none };

    static Transition set(std::vector<kit::ViewController*> controllers);
    static Transition present(kit::ViewController* controller);
    static Transition present(std::shared_ptr<Presentable> coordinator);
    static Transition push(kit::ViewController* controller);
    static Transition dismiss();
    static Transition none();

    Kind kind() const { return m_kind; }
    const std::vector<kit::ViewController*>& controllers() const { return m_controllers; }
    const std::shared_ptr<Presentable>& presentable() const { return m_presentable; }

private:
    explicit Transition(Kind kind, std::vector<kit::ViewController*> controllers = {},
                        std::shared_ptr<Presentable> presentable = {});

    Kind m_kind;
    std::vector<kit::ViewController*> m_controllers;
    std::shared_ptr<Presentable> m_presentable;
};

} // namespace nav
