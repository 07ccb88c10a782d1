#include "kit/Window.h"

#include "kit/AnchorLayout.h"
#include "kit/Anchors.h"
#include "kit/ViewController.h"

#include <QEvent>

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
}

Window::~Window() = default;

Window* Window::keyWindow() { return keyWindowSlot(); }

void Window::makeKey() { keyWindowSlot() = this; }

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
    if (m_rootViewController && m_rootViewController->isViewLoaded())
        m_rootViewController->view()->setParent(nullptr);
    m_rootViewController = controller;
    if (!controller)
        return;
    QWidget* root = controller->view();
    root->setParent(this);
    place(root).edges(this);
    root->lower();
    root->show();
}

void Window::changeEvent(QEvent* event)
{
    // On the desktop the window the user activates becomes the key window.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        makeKey();
    View::changeEvent(event);
}

} // namespace kit
