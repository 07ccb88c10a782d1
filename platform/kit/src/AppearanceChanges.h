#pragma once

#include <QPointer>

#include <vector>

class QWidget;

namespace kit {
class ViewController;
}

namespace kit::detail {

// The appearance transitions that one change of a window brings: begun together when the change
// begins, ended together when its transition is over.
class AppearanceChanges {
public:
    // Brings the controllers of `host` (a kit::Window; nothing happens for other widgets) in line
    // with what is on screen now. On screen, while the window is shown: from the top down, each
    // presented controller and the window's root, down to and including the first that covers the
    // window. Controllers being dismissed and `leaving` count as gone. Begins each change. With a
    // null host only `leaving` disappears.
    static AppearanceChanges begin(QWidget* host, bool animated, ViewController* leaving = nullptr);

    // Ends every change begun here (the "did" calls).
    void end();

private:
    void change(ViewController* controller, bool appearing, bool animated);

    std::vector<QPointer<ViewController>> m_changed;
};

} // namespace kit::detail
