#include "kit/Window.h"

#include "AppearanceChanges.h"
#include "ControllerViews.h"
#include "kit/AnchorLayout.h"
#include "kit/Anchors.h"
#include "kit/TransitionCoordinator.h"
#include "kit/ViewController.h"
#include "kit/ViewSupport.h"

#include <QCoreApplication>
#include <QHideEvent>
#include <QResizeEvent>
#include <QShowEvent>

namespace kit {
namespace {

QPointer<Window>& keyWindowSlot()
{
    static QPointer<Window> key;
    return key;
}

} // namespace

Window::Window(QWidget* parent)
    : View(parent)
{
    setWindowFlag(Qt::Window);
    const DeviceProfile& profile = DeviceProfile::current();
    resize(profile.windowSize);
    m_safeAreaInsets = profile.safeAreaInsets;
    m_idiom = profile.idiom;
    // A widget's layout takes a resize before the widget's own event filters do; the
    // application's filters see it first.
    if (QCoreApplication* app = QCoreApplication::instance())
        app->installEventFilter(this);
}

Window::~Window()
{
    if (QCoreApplication* app = QCoreApplication::instance())
        app->removeEventFilter(this);
    // The controllers' views stay with their controllers.
    detail::ControllerViews::release(this, nullptr);
}

Window* Window::keyWindow() { return keyWindowSlot(); }

void Window::makeKey() { keyWindowSlot() = this; }

void Window::setInterfaceStyle(InterfaceStyle style)
{
    if (m_interfaceStyle == style)
        return;
    m_interfaceStyle = style;
    update();
    for (QWidget* child : findChildren<QWidget*>())
        child->update();
}

void Window::makeKeyAndVisible()
{
    makeKey();
    show();
}

void Window::setSafeAreaInsets(const QMarginsF& insets)
{
    if (insets == m_safeAreaInsets)
        return;
    m_safeAreaInsets = insets;
    // Every anchor layout in the window may refer to the safe area.
    if (QLayout* own = layout())
        own->invalidate();
    const auto layouts = findChildren<AnchorLayout*>();
    for (AnchorLayout* layout : layouts)
        layout->invalidate();
    setNeedsLayout();
    emit safeAreaInsetsChanged();
}

ViewController* Window::rootViewController() const { return m_rootViewController; }

void Window::setRootViewController(ViewController* controller)
{
    if (m_rootViewController == controller)
        return;
    ViewController* old = m_rootViewController;
    if (old && old->isViewLoaded())
        old->view()->setParent(nullptr);
    m_rootViewController = controller;
    if (controller) {
        QWidget* root = controller->view();
        root->setParent(this);
        place(root).edges(this);
        root->lower();
        root->show();
    }
    detail::AppearanceChanges::begin(this, false, old).end();
}

void Window::changeEvent(QEvent* event)
{
    // On the desktop the window the user activates becomes the key window.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        makeKey();
    View::changeEvent(event);
}

bool Window::eventFilter(QObject* watched, QEvent* event)
{
    // The notice comes before the window's layout gives the views their new sizes, which happens
    // ahead of resizeEvent().
    if (event->type() == QEvent::Resize && watched == this) {
        auto* resize = static_cast<QResizeEvent*>(event);
        ViewController* root = m_rootViewController;
        if (root && resize->oldSize().isValid() && resize->oldSize() != resize->size()) {
            // A window's size changes at once; the coordinator's work runs without animation.
            m_sizeTransition = std::make_shared<TransitionCoordinator>(std::chrono::milliseconds(0));
            root->viewWillTransitionToSize(QSizeF(resize->size()), m_sizeTransition.get());
        }
    }
    return View::eventFilter(watched, event);
}

// Spontaneous show and hide events come from the window system (minimising and restoring the
// window): the window stays where it is in the program, and nothing appears or disappears.
void Window::showEvent(QShowEvent* event)
{
    View::showEvent(event);
    if (!event->spontaneous())
        detail::AppearanceChanges::begin(this, false).end();
}

void Window::hideEvent(QHideEvent* event)
{
    View::hideEvent(event);
    if (!event->spontaneous())
        detail::AppearanceChanges::begin(this, false).end();
}

void Window::resizeEvent(QResizeEvent* event)
{
    View::resizeEvent(event);
    if (auto coordinator = std::exchange(m_sizeTransition, nullptr))
        TransitionCoordinator::perform(coordinator, [this] { kit::layoutIfNeeded(this); });
}

} // namespace kit
