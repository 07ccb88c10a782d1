#pragma once

#include "kit/ViewController.h"

#include <QPointer>

#include <functional>
#include <vector>

namespace nav {

class NavigationBar;

// A stack of view controllers: the top one's view fills the area below the navigation bar (or
// the whole view while the bar is hidden). A push slides the new view in from the trailing edge
// over the old one, which moves a third of the way out; a pop does the reverse. The bar shows
// the top controller's navigation item and, above the root, a back button that pops.
//
// Controllers without a QObject parent become this controller's when they join the stack and are
// deleted once they have left it. Completions run on a later turn of the main queue.
//
// Its appearance is its top controller's (see kit::ViewController): while it is on screen, a
// push, pop or set makes the old top disappear and the new one appear, the "did" calls once the
// slide has ended.
class NavigationController : public kit::ViewController {
    Q_OBJECT
public:
    explicit NavigationController(QObject* parent = nullptr);
    explicit NavigationController(kit::ViewController* root, QObject* parent = nullptr);
    ~NavigationController() override;

    std::vector<kit::ViewController*> viewControllers() const;
    kit::ViewController* topViewController() const;

    // The stack becomes exactly `controllers`; the transition is a push when the new top is new,
    // a pop when it was in the stack before.
    void setViewControllers(const std::vector<kit::ViewController*>& controllers, bool animated,
                            std::function<void()> completion = {});
    void pushViewController(kit::ViewController* controller, bool animated, std::function<void()> completion = {});
    // Pops the top controller unless it is the root; false when nothing was popped.
    bool popViewController(bool animated, std::function<void()> completion = {});

    NavigationBar* navigationBar();
    bool isNavigationBarHidden() const { return m_barHidden; }
    void setNavigationBarHidden(bool hidden, bool animated);

protected:
    QWidget* loadView() override;
    std::vector<kit::ViewController*> appearanceChildren() const override;

private:
    bool contains(const kit::ViewController* controller) const;
    void adopt(kit::ViewController* controller);
    void release(kit::ViewController* controller);
    void show(kit::ViewController* from, kit::ViewController* to, bool forward, bool animated,
              std::function<void()> completion);
    void refreshBar();
    void layout();
    QRectF contentFrame() const;
    qreal barHeight() const;

    std::vector<QPointer<kit::ViewController>> m_stack;
    QPointer<NavigationBar> m_bar;
    bool m_barHidden = false;
    int m_running = 0; // animations under way; the layout pass leaves their frames alone
};

} // namespace nav
