#include "TouchDriver.h"

#include <QApplication>
#include <QMouseEvent>

namespace kittest {

TouchDriver::TouchDriver(QWidget* window)
    : m_window(window)
{
}

QPointF TouchDriver::inWindow(const QWidget* view, const QPointF& point)
{
    return view->mapTo(view->window(), point);
}

void TouchDriver::send(QEvent::Type type, const QPointF& point, Qt::MouseButton button, Qt::MouseButtons buttons)
{
    if (!m_window || !m_target)
        return;
    const QPointF local = m_target->mapFrom(m_window, point);
    QMouseEvent event(type, local, point, m_window->mapToGlobal(point), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(m_target, &event);
}

void TouchDriver::press(const QPointF& point)
{
    if (!m_window)
        return;
    QWidget* under = m_window->childAt(point.toPoint());
    m_target = under ? under : m_window.data();
    send(QEvent::MouseButtonPress, point, Qt::LeftButton, Qt::LeftButton);
}

void TouchDriver::move(const QPointF& point)
{
    send(QEvent::MouseMove, point, Qt::NoButton, Qt::LeftButton);
}

void TouchDriver::release(const QPointF& point)
{
    send(QEvent::MouseButtonRelease, point, Qt::LeftButton, Qt::NoButton);
    m_target = nullptr;
}

void TouchDriver::tap(const QPointF& point)
{
    press(point);
    release(point);
}

} // namespace kittest
