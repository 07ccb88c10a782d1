/*
 * Keeps a stack of view controllers and shows the top one's view beneath a NavigationBar, sliding
 * views in and out on push and pop. m_stack entries can become null once their controllers are
 * destroyed, so every read skips nulls. Each change of the stack goes through show, which
 * refreshes the bar, reparents the new top view, brackets appearance transitions, and at the end
 * hides and releases the controller that left. Controllers with no parent become children of this
 * controller and are deleted once out of the stack. m_running counts running animations, and
 * layout does nothing while any are running.
 */
#include "navigation/NavigationController.h"

#include "NavigationView.h"
#include "navigation/Animations.h"
#include "navigation/NavigationBar.h"
#include "navigation/NavigationItem.h"

#include "dispatch/MainQueue.h"
#include "dispatch/ThreadChecks.h"
#include "kit/Animation.h"
#include "kit/ViewSupport.h"

#include <algorithm>

namespace nav {
namespace {

constexpr qreal coveredShift = 0.3; // how far the covered view moves out, as a share of the width

// Posts the work to a later main-queue turn, so a completion never runs inside the call that
// started it; empty functions are dropped.
void later(std::function<void()> work)
{
    if (work)
        dispatch::MainQueue::async(std::move(work));
}

} // namespace

NavigationController::NavigationController(QObject* parent)
    : kit::ViewController(parent)
{
}

NavigationController::NavigationController(kit::ViewController* root, QObject* parent)
    : NavigationController(parent)
{
    // A null root leaves the stack empty; the root is set without animation.
    if (root)
        setViewControllers({root}, false);
}

NavigationController::~NavigationController() = default;

std::vector<kit::ViewController*> NavigationController::viewControllers() const
{
    std::vector<kit::ViewController*> result;
    // Entries whose controller has been destroyed are left out.
    for (const auto& controller : m_stack)
        if (controller)
            result.push_back(controller);
    return result;
}

kit::ViewController* NavigationController::topViewController() const
{
    // The top is the last live entry, skipping destroyed ones at the end.
    for (auto it = m_stack.rbegin(); it != m_stack.rend(); ++it)
        if (*it)
            return *it;
    return nullptr;
}

QWidget* NavigationController::loadView()
{
    // The view's layout pass is this controller's layout().
    auto* view = new detail::NavigationView([this] { layout(); });
    m_bar = new NavigationBar(view);
    m_bar->setVisible(!m_barHidden);
    // A tap on the back button pops the top controller with animation.
    connect(m_bar, &NavigationBar::backTapped, this, [this] { popViewController(true); });
    if (kit::ViewController* top = topViewController()) {
        QWidget* topView = top->view();
        topView->setParent(view);
        topView->show();
    }
    m_bar->raise();
    // refreshBar needs m_bar, so the bar gets its items only once the view exists.
    refreshBar();
    return view;
}

std::vector<kit::ViewController*> NavigationController::appearanceChildren() const
{
    kit::ViewController* top = topViewController();
    // Only the top controller takes part in appearance forwarding.
    return top ? std::vector<kit::ViewController*>{top} : std::vector<kit::ViewController*>{};
}

NavigationBar* NavigationController::navigationBar()
{
    // Forces the view to load, because loadView is what creates the bar.
    view();
    return m_bar;
}

bool NavigationController::contains(const kit::ViewController* controller) const
{
    return std::ranges::any_of(m_stack, [controller](const auto& entry) { return entry == controller; });
}

void NavigationController::adopt(kit::ViewController* controller)
{
    // Takes ownership only of controllers with no parent; release deletes only the ones it owns.
    if (!controller->parent())
        controller->setParent(this);
}

void NavigationController::release(kit::ViewController* controller)
{
    if (!controller)
        return;
    if (contains(controller))
        return; // back in the stack
    // The view is detached only while it still sits in this controller's view, so a view moved
    // elsewhere is left alone.
    if (controller->isViewLoaded() && isViewLoaded() && controller->view()->parentWidget() == view()) {
        controller->view()->hide();
        controller->view()->setParent(nullptr);
    }
    // deleteLater defers deletion to the event loop, so callers further up the stack can still use
    // the pointer during this turn.
    if (controller->parent() == this)
        controller->deleteLater();
}

void NavigationController::setViewControllers(const std::vector<kit::ViewController*>& controllers, bool animated,
                                              std::function<void()> completion)
{
    YM_ASSERT_MAIN_THREAD();
    kit::ViewController* oldTop = topViewController();
    const std::vector<kit::ViewController*> old = viewControllers();
    m_stack.clear();
    for (kit::ViewController* controller : controllers) {
        // Nulls and duplicates are dropped, and the first occurrence is kept.
        if (!controller || contains(controller))
            continue;
        adopt(controller);
        m_stack.emplace_back(controller);
    }
    kit::ViewController* newTop = topViewController();
    // The old top is not released here; show releases it after the transition, or at once when
    // nothing animates.
    for (kit::ViewController* controller : old)
        if (controller != oldTop)
            release(controller);
    // The change animates as a push when the new top was not in the old stack and as a pop when it
    // was: [A,B] to [A] goes backward, [A] to [A,C] goes forward.
    const bool forward = std::ranges::find(old, newTop) == old.end();
    show(oldTop, newTop, forward, animated, std::move(completion));
}

void NavigationController::pushViewController(kit::ViewController* controller, bool animated,
                                              std::function<void()> completion)
{
    YM_ASSERT_MAIN_THREAD();
    // A null controller or one already in the stack is ignored, but the completion still runs.
    if (!controller || contains(controller)) {
        later(std::move(completion));
        return;
    }
    kit::ViewController* oldTop = topViewController();
    adopt(controller);
    m_stack.emplace_back(controller);
    show(oldTop, controller, true, animated, std::move(completion));
}

bool NavigationController::popViewController(bool animated, std::function<void()> completion)
{
    YM_ASSERT_MAIN_THREAD();
    const std::vector<kit::ViewController*> stack = viewControllers();
    // The root is never popped; with fewer than two live controllers this returns false.
    if (stack.size() < 2) {
        later(std::move(completion));
        return false;
    }
    kit::ViewController* popped = stack.back();
    m_stack.pop_back();
    show(popped, topViewController(), false, animated, std::move(completion));
    return true;
}

// Moves from `from` (the old top, maybe no longer in the stack) to `to` (the new top).
void NavigationController::show(kit::ViewController* from, kit::ViewController* to, bool forward, bool animated,
                                std::function<void()> completion)
{
    // The bar shows the new top's items before any view moves.
    refreshBar();
    // Without a loaded view, or when the top doesn't change, nothing animates: the old top is
    // released at once and the completion is still posted.
    if (!isViewLoaded() || from == to) {
        if (from != to)
            release(from);
        if (isViewLoaded())
            layout();
        later(std::move(completion));
        return;
    }
    QWidget* host = view();
    QWidget* toView = to ? to->view() : nullptr;
    // The leaving view is used only if it is already loaded, so no view is created just to slide
    // it away.
    QWidget* fromView = from && from->isViewLoaded() ? from->view() : nullptr;
    if (toView) {
        toView->setParent(host);
        toView->show();
    }
    m_bar->raise();

    const bool animate = shouldAnimate(animated) && toView;
    // Appearance callbacks are sent only while this controller is on screen, and finish ends them
    // under the same condition.
    const bool onScreen = isAppeared();
    if (onScreen) {
        if (from)
            from->beginAppearanceTransition(false, animate);
        if (to)
            to->beginAppearanceTransition(true, animate);
    }
    // Guarded pointers let finish skip whatever was destroyed during the animation: this
    // controller, either child, or the leaving view.
    QPointer<NavigationController> self(this);
    QPointer<kit::ViewController> leaving(from);
    QPointer<kit::ViewController> coming(to);
    auto finish = [self, leaving, coming, onScreen, fromView = QPointer<QWidget>(fromView),
                   completion = std::move(completion)]() mutable {
        if (onScreen) {
            if (leaving)
                leaving->endAppearanceTransition();
            if (coming)
                coming->endAppearanceTransition();
        }
        if (self) {
            // The leaving controller is released only if it did not become the top again in the
            // meantime.
            if (leaving && self->topViewController() != leaving) {
                if (fromView)
                    fromView->hide();
                self->release(leaving);
            }
            // Sets the final frames now that the animation no longer blocks layout.
            self->layout();
        }
        later(std::move(completion));
    };

    const QRectF content = contentFrame();
    if (!animate) {
        finish();
        return;
    }
    const qreal w = content.width();
    // On a push, the new view starts one width to the right and slides over the old one.
    if (forward) {
        toView->setGeometry(content.translated(w, 0).toRect());
        toView->raise();
    } else if (fromView) {
        // On a pop, the new view starts 30% of the width to the left (-120 for a width of 400),
        // beneath the leaving view, which slides off to the right.
        toView->setGeometry(content.translated(-w * coveredShift, 0).toRect());
        fromView->raise();
    }
    m_bar->raise();
    // While m_running is above zero, layout() leaves the frames to the animation.
    ++m_running;
    kit::animate(
        nav::transitionDuration,
        [&] {
            kit::setFrame(toView, content);
            if (fromView)
                kit::setFrame(fromView, forward ? content.translated(-w * coveredShift, 0) : content.translated(w, 0));
        },
        [self, finish = std::move(finish)](bool) mutable {
            // The count drops before finish, so the layout call inside finish is not skipped.
            if (self)
                --self->m_running;
            finish();
        });
}

void NavigationController::refreshBar()
{
    if (!m_bar)
        return;
    const std::vector<kit::ViewController*> stack = viewControllers();
    std::optional<QString> backTitle;
    // The back title is the title of the controller just below the top; a single controller gives
    // no back title and so no back button.
    if (stack.size() > 1)
        backTitle = navigationItem(stack[stack.size() - 2])->title();
    m_bar->setItems(stack.empty() ? nullptr : navigationItem(stack.back()), backTitle);
}

void NavigationController::setNavigationBarHidden(bool hidden, bool animated)
{
    if (hidden == m_barHidden)
        return;
    m_barHidden = hidden;
    // Before the view loads only the flag is stored, and loadView applies it.
    if (!isViewLoaded())
        return;
    QPointer<NavigationBar> bar(m_bar);
    if (!shouldAnimate(animated)) {
        m_bar->setVisible(!hidden);
        layout();
        return;
    }
    const qreal height = barHeight();
    // The bar is shown during the animation even when hiding; it slides up to -height and is
    // hidden only in the completion.
    m_bar->show();
    m_bar->raise();
    ++m_running;
    QPointer<NavigationController> self(this);
    kit::animate(
        nav::transitionDuration,
        [&] {
            kit::setFrame(m_bar, QRectF(0, hidden ? -height : 0, view()->width(), height));
            if (kit::ViewController* top = topViewController(); top && top->isViewLoaded())
                kit::setFrame(top->view(), contentFrame());
        },
        [self](bool) {
            if (!self)
                return;
            --self->m_running;
            // Uses the current flag rather than the captured one, so a later toggle made during
            // the animation wins.
            self->m_bar->setVisible(!self->m_barHidden);
            self->layout();
        });
}

qreal NavigationController::barHeight() const
{
    // The bar's height includes the host view's safe-area top inset.
    return m_bar->heightFor(kit::safeAreaInsets(m_bar->parentWidget()).top());
}

QRectF NavigationController::contentFrame() const
{
    const QRectF bounds = m_bar->parentWidget()->rect();
    // A hidden bar gives the full bounds; otherwise content starts below the bar, for example at y
    // 64 for a bar 64 tall.
    return m_barHidden ? bounds : bounds.adjusted(0, barHeight(), 0, 0);
}

void NavigationController::layout()
{
    if (!m_bar || m_running > 0)
        return;
    QWidget* host = m_bar->parentWidget();
    const qreal height = barHeight();
    // A hidden bar is placed above the top edge, the same spot where the hide animation leaves it.
    kit::setFrame(m_bar, QRectF(0, m_barHidden ? -height : 0, host->width(), height));
    if (kit::ViewController* top = topViewController(); top && top->isViewLoaded())
        kit::setFrame(top->view(), contentFrame());
    // Lays out the bar's own subviews against its new frame.
    kit::layoutIfNeeded(m_bar);
}

} // namespace nav
