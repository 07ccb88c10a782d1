#pragma once

namespace kit {
class Window;
}

namespace nav {

class Presentable;

// Makes `coordinator` the window's root: the coordinator starts, its root view controller fills
// the window, and the window becomes key and visible. The window does not own the coordinator.
void setRoot(kit::Window& window, Presentable& coordinator);

} // namespace nav
