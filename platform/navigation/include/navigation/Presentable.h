#pragma once

namespace kit {
class ViewController;
}

namespace nav {

// Something that can be shown: a coordinator with its root view controller.
class Presentable {
public:
    virtual ~Presentable() = default;

    virtual kit::ViewController* rootViewController() const = 0;
    // Called before the root is first shown (as a window's root or presented); a coordinator
    // performs its first route here. Later calls do nothing.
    virtual void start() = 0;
};

} // namespace nav
