/*
 * Runs modal presentation and appearance callbacks for view controllers. A controller loads its
 * view on first use. present chooses a presentation controller, puts the presented view into a
 * container covering the host window, and, when animated, slides it up from the bottom edge.
 * dismiss slides it down; finishDismissal then unlinks presenter, presented controller and
 * presentation, and schedules deletion of the container and presentation. A presenter has one
 * presented controller at a time and a controller one presenter, tracked by m_presented and
 * m_presenting. Appearance transitions go from "will" to "did" in two calls and are passed on to
 * appearance children.
 */
#include "kit/ViewController.h"

#include "AppearanceChanges.h"
#include "ContainerView.h"
#include "ControllerViews.h"
#include "dispatch/MainQueue.h"
#include "kit/AnchorLayout.h"
#include "kit/Animation.h"
#include "kit/PopoverPresentationController.h"
#include "kit/PresentationController.h"
#include "kit/TransitionCoordinator.h"
#include "kit/View.h"
#include "kit/ViewSupport.h"

namespace kit {
namespace {

// Work runs on a later turn of the main queue, never inside the call that schedules it; empty work
// is dropped.
void later(std::function<void()> work)
{
    if (work)
        dispatch::MainQueue::async(std::move(work));
}

// The container covers the whole host window, by anchors when the host allows them.
void pinToHost(QWidget* container, QWidget* host)
{
    // Geometry is set at once, so a host with some other kind of layout still gets a covering
    // container, just without anchors.
    container->setGeometry(host->rect());
    if (!host->layout() || qobject_cast<AnchorLayout*>(host->layout()))
        place(container).edges(host);
}

// The presentation of the full-screen style: the presented view covers the window.
class FullScreenPresentation final : public PresentationController {
public:
    using PresentationController::PresentationController;
    bool shouldRemovePresentersView() const override { return true; }
};

} // namespace

ViewController::ViewController(QObject* parent)
    : QObject(parent)
{
}

ViewController::~ViewController()
{
    detail::ControllerViews::remove(this);
    // Still presented: the container goes with this controller. Views of other controllers in it or
    // in this one's view (a navigation controller's screens, say) stay with their controllers.
    QWidget* container = m_presentationController ? m_presentationController->m_containerView.data() : nullptr;
    detail::ControllerViews::release(container, this);
    detail::ControllerViews::release(m_view, this);
    delete container;
    delete m_view.data();
}

QWidget* ViewController::view()
{
    // loadView may return null, and then a plain View is used. viewDidLoad runs once, after the
    // view is registered for this controller.
    if (!m_view) {
        m_view = loadView();
        if (!m_view)
            m_view = new View();
        detail::ControllerViews::add(this, m_view);
        viewDidLoad();
    }
    return m_view;
}

PresentationController* ViewController::presentationController() const { return m_presentationController; }

PopoverPresentationController* ViewController::popoverPresentationController()
{
    if (m_style != ModalPresentationStyle::popover)
        return nullptr;
    if (!m_popover)
        m_popover = new PopoverPresentationController(this);
    return m_popover;
}

QWidget* ViewController::loadView() { return new View(); }

void ViewController::setPreferredContentSize(const QSizeF& size)
{
    if (size == m_preferredContentSize)
        return;
    m_preferredContentSize = size;
    if (m_presentationController)
        m_presentationController->preferredContentSizeDidChange(this);
}

void ViewController::present(ViewController* controller, bool animated, std::function<void()> completion)
{
    // Presenting nothing or oneself does nothing, but the completion still runs later.
    if (!controller || controller == this) {
        later(std::move(completion));
        return;
    }
    // Refused when this controller already presents one, or when the target already has a
    // presenter.
    if (m_presented || controller->m_presenting) {
        qWarning("kit: a controller presents one controller at a time, and is presented once at a time");
        // Refused: a controller handed over without a parent was ours to keep, so it goes now.
        if (!controller->parent() && !controller->m_presenting)
            controller->deleteLater();
        later(std::move(completion));
        return;
    }
    QWidget* host = view()->window();

    PresentationController* presentation = nullptr;
    // A custom style asks its transitioning delegate and the popover style uses the controller's
    // popover presentation. Any other style, or a null answer, gets the full-screen presentation.
    if (controller->m_style == ModalPresentationStyle::custom && controller->m_transitioningDelegate)
        presentation = controller->m_transitioningDelegate->presentationController(controller, this, this);
    if (controller->m_style == ModalPresentationStyle::popover)
        presentation = controller->popoverPresentationController();
    if (!presentation)
        presentation = new FullScreenPresentation(controller, this);
    // The presented controller owns its presentation, and a presentation that named no presenter
    // gets this one.
    presentation->setParent(controller);
    if (!presentation->m_presenting)
        presentation->m_presenting = this;

    controller->m_presenting = this;
    controller->m_presentationController = presentation;
    m_presented = controller;
    // An unparented controller is adopted and marked, so finishDismissal deletes it after its
    // dismissal.
    if (!controller->parent()) {
        controller->setParent(this);
        controller->m_ownedByPresentation = true;
    }

    auto* container = new detail::ContainerView(presentation, host);
    pinToHost(container, host);
    container->raise();
    container->show();
    presentation->m_containerView = container;
    // The coordinator exists before presentationTransitionWillBegin, so the presentation can reach
    // it in that call; without animation it stays null.
    if (animated)
        presentation->m_coordinator = std::make_shared<TransitionCoordinator>(transitionDuration);

    presentation->presentationTransitionWillBegin();

    // The presented view moves into the container at the frame the presentation gives. The
    // container is laid out before the appearance changes begin.
    QWidget* presentedView = presentation->presentedView();
    presentedView->setParent(container);
    setFrame(presentedView, presentation->frameOfPresentedViewInContainerView());
    presentedView->show();
    presentedView->raise();
    layoutIfNeeded(container);
    auto appearance = detail::AppearanceChanges::begin(host, animated);

    // The presentation may be deleted before the deferred or final work runs, so it is reached
    // through a guard.
    QPointer<PresentationController> guard(presentation);
    auto coordinator = presentation->m_coordinator;
    // Without animation, the end is reported on a later turn: first the presentation's end, then
    // the appearance end, then the completion.
    if (!coordinator) {
        later([guard, appearance, completion = std::move(completion)]() mutable {
            if (guard)
                guard->presentationTransitionDidEnd(true);
            appearance.end();
            if (completion)
                completion();
        });
        return;
    }
    const QRect final = presentedView->geometry();
    // The view starts at the container's bottom edge: with a final top of 100 and a container
    // height of 800, it moves down 700 to top 800, then animates back to 100.
    presentedView->setGeometry(final.translated(0, container->height() - final.top()));
    animate(
        transitionDuration,
        [&] {
            setFrame(presentedView, final);
            coordinator->runAnimations();
        },
        [guard, coordinator, appearance, completion = std::move(completion)](bool) mutable {
            coordinator->runCompletions();
            if (guard) {
                // The coordinator is dropped before the end is reported, so the presentation's end
                // hook no longer finds it.
                guard->m_coordinator.reset();
                guard->presentationTransitionDidEnd(true);
            }
            appearance.end();
            if (completion)
                completion();
        });
}

void ViewController::dismiss(bool animated, std::function<void()> completion)
{
    // The target is what this controller presented, or else this controller itself when it is
    // presented. With neither, or when the target is already being dismissed, only the completion
    // runs, later.
    ViewController* presented = m_presented ? m_presented.data() : (m_presenting ? this : nullptr);
    if (!presented || presented->m_dismissing) {
        later(std::move(completion));
        return;
    }
    // What this one presented goes first, at once; only this dismissal changes what is below.
    presented->m_dismissing = true;
    if (presented->m_presented)
        presented->dismiss(false);
    // True when this dismissal is the inner step of dismissing the presenter itself. Then a null
    // host goes to the appearance changes.
    const bool nested = presented->m_presenting && presented->m_presenting->m_dismissing;

    PresentationController* presentation = presented->m_presentationController;
    if (animated)
        presentation->m_coordinator = std::make_shared<TransitionCoordinator>(transitionDuration);
    presentation->dismissalTransitionWillBegin();

    auto coordinator = presentation->m_coordinator;
    QWidget* presentedView = presentation->presentedView();
    QWidget* container = presentation->containerView();
    QWidget* host = container && !nested ? container->parentWidget() : nullptr;
    auto appearance = detail::AppearanceChanges::begin(host, animated, presented);
    // Without animation, a view or a container, the dismissal is finished inside this call; only
    // the completion waits.
    if (!coordinator || !presentedView || !container) {
        finishDismissal(presented, std::move(completion), std::move(appearance));
        return;
    }
    QPointer<ViewController> guard(presented);
    animate(
        transitionDuration,
        [&] {
            // The view moves down by the container height minus its top: with top 100 and height
            // 800, it moves 700 to top 800.
            setFrame(presentedView, QRectF(presentedView->geometry()).translated(0, container->height() - presentedView->y()));
            coordinator->runAnimations();
        },
        [guard, coordinator, appearance, completion = std::move(completion)](bool) mutable {
            coordinator->runCompletions();
            // If the presented controller was deleted during the animation, nothing is unlinked;
            // only the appearance end and the completion run.
            if (guard) {
                finishDismissal(guard, std::move(completion), std::move(appearance));
                return;
            }
            appearance.end();
            if (completion)
                completion();
        });
}

void ViewController::viewWillTransitionToSize(const QSizeF& size, TransitionCoordinator* coordinator)
{
    // The size change passes down the chain of presented controllers, skipping one that is being
    // dismissed.
    if (m_presented && !m_presented->m_dismissing)
        m_presented->viewWillTransitionToSize(size, coordinator);
}

void ViewController::finishDismissal(ViewController* presented, std::function<void()> completion,
                                     detail::AppearanceChanges appearanceChanges)
{
    ViewController* presenter = presented->m_presenting;
    PresentationController* presentation = presented->m_presentationController;
    if (presentation) {
        presentation->m_coordinator.reset();
        // The presented view is taken out of the container before the container is deleted, so it
        // stays with its controller.
        if (QWidget* presentedView = presented->m_view) {
            presentedView->hide();
            presentedView->setParent(nullptr);
        }
        presentation->dismissalTransitionDidEnd(true);
        if (QWidget* container = presentation->m_containerView) {
            // Out of the way at once: until it is deleted it would still take taps meant for the
            // screen below.
            container->hide();
            container->deleteLater();
        }
        presentation->m_containerView = nullptr;
        presentation->deleteLater();
    }
    // All links are cleared, and m_dismissing is reset so the controller can be presented again.
    if (presenter)
        presenter->m_presented = nullptr;
    presented->m_presenting = nullptr;
    presented->m_presentationController = nullptr;
    presented->m_dismissing = false;
    // Only controllers adopted by present are deleted here.
    if (presented->m_ownedByPresentation)
        presented->deleteLater();
    appearanceChanges.end();
    later(std::move(completion));
}

void ViewController::beginAppearanceTransition(bool appearing, bool animated)
{
    // Nothing happens when isAppeared already matches the direction asked, and then children are
    // not visited either.
    if (isAppeared() == appearing)
        return;
    m_appearance = appearing ? Appearance::appearing : Appearance::disappearing;
    m_appearanceAnimated = animated;
    if (appearing)
        viewWillAppear(animated);
    else
        viewWillDisappear(animated);
    forEachAppearanceChild(
        [appearing, animated](ViewController* child) { child->beginAppearanceTransition(appearing, animated); });
}

void ViewController::endAppearanceTransition()
{
    // Only a transition begun by beginAppearanceTransition is completed, with the animated flag
    // saved there; otherwise children are left alone.
    if (m_appearance == Appearance::appearing) {
        m_appearance = Appearance::appeared;
        viewDidAppear(m_appearanceAnimated);
    } else if (m_appearance == Appearance::disappearing) {
        m_appearance = Appearance::disappeared;
        viewDidDisappear(m_appearanceAnimated);
    } else {
        return;
    }
    forEachAppearanceChild([](ViewController* child) { child->endAppearanceTransition(); });
}

void ViewController::forEachAppearanceChild(const std::function<void(ViewController*)>& work)
{
    // Children are held through guarded pointers, so one deleted by an earlier child's callback is
    // skipped instead of being reached through a dangling pointer.
    std::vector<QPointer<ViewController>> children;
    for (ViewController* child : appearanceChildren())
        children.emplace_back(child);
    for (const QPointer<ViewController>& child : children)
        if (child)
            work(child);
}

} // namespace kit
