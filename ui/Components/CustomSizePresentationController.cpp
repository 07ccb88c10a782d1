/*
 * Lays out a presented controller's view as a full-width sheet of m_height along the bottom of the
 * container view, with a dimming view behind it. The dimming view is made in the constructor but
 * is put into the container only when the presentation begins. It fades to full alpha alongside
 * the presentation transition and to zero alongside dismissal. Taps on it dismiss through the
 * presenting controller. Messages published on displayMessage become alerts placed above the sheet
 * and hosted in the dimming view.
 */
#include "ui/Components/CustomSizePresentationController.h"

#include "dispatch/ThreadChecks.h"
#include "kit/Anchors.h"
#include "kit/TapGestureRecognizer.h"
#include "kit/TransitionCoordinator.h"
#include "kit/View.h"
#include "kit/ViewController.h"
#include "kit/ViewSupport.h"
#include "ui/Components/Alert.h"

namespace ui {

CustomSizePresentationController::CustomSizePresentationController(kit::ViewController* presentedViewController,
                                                                   kit::ViewController* presenting, double height)
    : kit::PresentationController(presentedViewController, presenting)
    , m_height(height)
    , m_dimmingView(new kit::View())
{
    // The colour is 70% black, but the view starts fully transparent and fades in only when a
    // presentation begins.
    m_dimmingView->setBackgroundColor(QColor::fromRgbF(0, 0, 0, 0.7f));
    kit::setAlpha(m_dimmingView, 0);
    recognizer()->attach(m_dimmingView);
    subscribeMessages();
}

CustomSizePresentationController::~CustomSizePresentationController()
{
    // The message subscription ends first, so nothing reaches show() during teardown.
    m_bag.dispose();
    // Once the dimming view is in a container, it is owned by that container as a Qt child. Only a
    // view that never got a parent is deleted here. The QPointer is null if the container already
    // deleted it.
    if (m_dimmingView && !m_dimmingView->parent())
        delete m_dimmingView.data();
}

kit::TapGestureRecognizer* CustomSizePresentationController::recognizer()
{
    if (!m_recognizer)
        m_recognizer = new kit::TapGestureRecognizer([this](kit::TapGestureRecognizer&) { handleTap(); }, this);
    return m_recognizer;
}

QRectF CustomSizePresentationController::frameOfPresentedViewInContainerView() const
{
    const QWidget* container = containerView();
    if (!container)
        return {};
    const QRectF bounds = container->rect();
    // Example: an 800-high container with m_height 300 gives the rect (0, 500, width, 300).
    return QRectF(0, bounds.height() - m_height, bounds.width(), m_height);
}

void CustomSizePresentationController::presentationTransitionWillBegin()
{
    QWidget* container = containerView();
    if (!container || !m_dimmingView)
        return;
    m_dimmingView->setParent(container);
    // lower() puts the dimming view behind every sibling already in the container, so the sheet
    // stays on top of it.
    m_dimmingView->lower();
    m_dimmingView->show();
    kit::place(m_dimmingView).edges(container);
    // The animation block captures a QPointer rather than the raw view, so it sees null if the
    // view is gone by the time it runs.
    QPointer<kit::View> dimming = m_dimmingView;
    if (kit::TransitionCoordinator* coordinator = transitionCoordinator())
        coordinator->animateAlongside([dimming] { kit::setAlpha(dimming, 1); });
    else
        kit::setAlpha(m_dimmingView, 1);
}

void CustomSizePresentationController::dismissalTransitionWillBegin()
{
    QPointer<kit::View> dimming = m_dimmingView;
    if (kit::TransitionCoordinator* coordinator = transitionCoordinator())
        coordinator->animateAlongside([dimming] { kit::setAlpha(dimming, 0); });
    else
        kit::setAlpha(m_dimmingView, 0);
}

void CustomSizePresentationController::containerViewWillLayoutSubviews()
{
    QWidget* container = containerView();
    QWidget* presented = presentedView();
    // The sheet is positioned only while it is still a child of this container.
    if (container && presented && presented->parentWidget() == container)
        kit::setFrame(presented, frameOfPresentedViewInContainerView());
}

QSizeF CustomSizePresentationController::sizeForChildContentContainer(kit::ViewController*, const QSizeF& parentSize) const
{
    return QSizeF(parentSize.width(), m_height);
}

void CustomSizePresentationController::preferredContentSizeDidChange(kit::ViewController* child)
{
    kit::PresentationController::preferredContentSizeDidChange(child);
    QWidget* container = containerView();
    if (!container || !child)
        return;
    // The child's preferred height replaces the given height. Later layouts and
    // sizeForChildContentContainer use it too.
    m_height = child->preferredContentSize().height();
    if (kit::ViewController* presented = presentedViewController())
        kit::setFrame(presented->view(), frameOfPresentedViewInContainerView());
    kit::layoutIfNeeded(container);
}

void CustomSizePresentationController::subscribeMessages()
{
    // The subscriber holds a QPointer, not this, so a message published after destruction is
    // ignored.
    QPointer<CustomSizePresentationController> weak(this);
    m_displayMessage
        .subscribe([weak](const Message& message) {
            if (weak)
                weak->show(message);
        })
        .disposed(m_bag);
}

void CustomSizePresentationController::show(const Message& message)
{
    YM_ASSERT_MAIN_THREAD(); // displayMessage must be fed on the main thread
    QWidget* container = containerView();
    QWidget* presented = container ? presentedView() : nullptr;
    // A banner needs the sheet in the container to sit above and the dimming view to live in.
    // Without either, the message is dropped.
    if (!presented || !m_dimmingView || presented->parentWidget() != container)
        return; // no sheet to show the banner above
    const Alert::Position position = Alert::Position::above(presented);
    if (message.type.kind == MessageType::Kind::failure)
        Alert::showFailure(message.type.message, position, m_dimmingView, message.accessibilityIdentificator, failureDuration);
    else
        Alert::showSuccess(message.type.message, position, m_dimmingView, message.accessibilityIdentificator, successDuration);
}

void CustomSizePresentationController::handleTap()
{
    // With no presenting controller, the tap does nothing.
    if (kit::ViewController* presenting = presentingViewController())
        presenting->dismiss(true);
}

} // namespace ui
