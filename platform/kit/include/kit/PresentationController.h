#pragma once

#include <QObject>
#include <QPointer>
#include <QRectF>
#include <QSizeF>
#include <QWidget>

#include <memory>

namespace kit {

class TransitionCoordinator;
class ViewController;

// Manages one presentation of a view controller: the container view that covers the presenting
// window while the presentation lasts, where the presented view goes in it, and what else is shown
// (a dimming layer, for instance). Subclasses override the steps they shape. The presented
// controller owns its presentation controller.
class PresentationController : public QObject {
    Q_OBJECT
public:
    // `presenting` may be null: the controller that actually presents takes its place.
    PresentationController(ViewController* presented, ViewController* presenting);
    ~PresentationController() override;

    ViewController* presentedViewController() const;
    ViewController* presentingViewController() const;

    // The container view; null before the presentation begins and after the dismissal ends.
    QWidget* containerView() const { return m_containerView; }
    // The view being presented: the presented controller's view.
    virtual QWidget* presentedView() const;

    // Whether the presented view covers the whole window, so that the controllers below it leave
    // the screen (they disappear, see ViewController). False by default; the full-screen style's
    // presentation says true.
    virtual bool shouldRemovePresentersView() const { return false; }

    // The coordinator of the transition under way, null when none is animated.
    TransitionCoordinator* transitionCoordinator() const { return m_coordinator.get(); }

    // Where the presented view goes in the container: the container's bounds (zero without one).
    virtual QRectF frameOfPresentedViewInContainerView() const;

    virtual void presentationTransitionWillBegin() {}
    virtual void presentationTransitionDidEnd(bool completed) { Q_UNUSED(completed); }
    virtual void dismissalTransitionWillBegin() {}
    virtual void dismissalTransitionDidEnd(bool completed) { Q_UNUSED(completed); }

    // Each layout pass of the container view: by default the presented view takes its frame.
    virtual void containerViewWillLayoutSubviews();
    virtual void containerViewDidLayoutSubviews() {}

    // The size a child content container (the presented controller) gets within its parent's size.
    virtual QSizeF sizeForChildContentContainer(ViewController* child, const QSizeF& parentSize) const;
    // The child's preferred content size changed.
    virtual void preferredContentSizeDidChange(ViewController* child) { Q_UNUSED(child); }

private:
    friend class ViewController;

    QPointer<ViewController> m_presented;
    QPointer<ViewController> m_presenting;
    QPointer<QWidget> m_containerView;
    std::shared_ptr<TransitionCoordinator> m_coordinator;
};

} // namespace kit
