/*
 * Holds the presented and presenting controllers for a presentation, and a container view whose
 * layout calls the controller's will and did hooks around its own layout. By default the presented
 * view fills the container, and child containers get the parent's size unchanged.
 */
#include "kit/PresentationController.h"

#include "ContainerView.h"
#include "kit/TransitionCoordinator.h"
#include "kit/ViewController.h"
#include "kit/ViewSupport.h"

namespace kit {

namespace detail {

ContainerView::ContainerView(PresentationController* controller, QWidget* parent)
    : View(parent)
    , m_controller(controller)
{
}

void ContainerView::layoutSubviews()
{
    // m_controller is checked before each hook, so a container with no controller still lays out.
    if (m_controller)
        m_controller->containerViewWillLayoutSubviews();
    View::layoutSubviews();
    if (m_controller)
        m_controller->containerViewDidLayoutSubviews();
}

} // namespace detail

PresentationController::PresentationController(ViewController* presented, ViewController* presenting)
    : m_presented(presented)
    , m_presenting(presenting)
{
}

PresentationController::~PresentationController() = default;

ViewController* PresentationController::presentedViewController() const { return m_presented; }

ViewController* PresentationController::presentingViewController() const { return m_presenting; }

QWidget* PresentationController::presentedView() const
{
    return m_presented ? m_presented->view() : nullptr;
}

QRectF PresentationController::frameOfPresentedViewInContainerView() const
{
    // Without a container there is no frame, only an empty rect.
    if (!m_containerView)
        return {};
    return QRectF(m_containerView->rect());
}

void PresentationController::containerViewWillLayoutSubviews()
{
    // The frame is set only while the presented view is a direct child of the container.
    if (QWidget* view = presentedView(); view && m_containerView && view->parentWidget() == m_containerView)
        setFrame(view, frameOfPresentedViewInContainerView());
}

QSizeF PresentationController::sizeForChildContentContainer(ViewController*, const QSizeF& parentSize) const
{
    return parentSize;
}

} // namespace kit
