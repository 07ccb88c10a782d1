#pragma once

class QWidget;

namespace kit {
class ViewController;
}

namespace kit::detail {

// The loaded views of the living controllers (main thread only). A view belongs to its controller
// alone: before a widget that holds views of other controllers is destroyed (a container's view, a
// presentation's container, a window), those views are taken out of it, so that each lives until
// its own controller goes.
class ControllerViews {
public:
    // `view` is now `controller`'s.
    static void add(const ViewController* controller, QWidget* view);
    static void remove(const ViewController* controller);

    // Takes the views of controllers other than `owner` out of `dying` (without a parent, which
    // hides them). Only the outermost: a view inside another controller's view stays there.
    static void release(QWidget* dying, const ViewController* owner);
};

} // namespace kit::detail
