/*
 * Drives a widget window with synthetic mouse and touch input. Mouse events carry window
 * coordinates and are stamped with the driver's clock `m_time`. `press` picks the deepest child
 * under the point as the target, and moves and the release go to that same widget until `release`
 * clears it. The finger calls build a QTest touch sequence each time and keep `m_fingers` so every
 * sequence restates the fingers still down. Calls do nothing while `m_window` is null.
 */
#include "TouchDriver.h"

#include <QApplication>
#include <QMouseEvent>
#include <QTest>

namespace kittest {

TouchDriver::TouchDriver(QWidget* window)
    : m_window(window)
{
}

// Maps a point from a view's own coordinates into those of its top-level window.
QPointF TouchDriver::inWindow(const QWidget* view, const QPointF& point)
{
    return view->mapTo(view->window(), point);
}

void TouchDriver::send(QEvent::Type type, const QPointF& point, Qt::MouseButton button, Qt::MouseButtons buttons)
{
    // A move or release with no earlier press has no target and is dropped.
    if (!m_window || !m_target)
        return;
    const QPointF local = m_target->mapFrom(m_window, point);
    QMouseEvent event(type, local, point, m_window->mapToGlobal(point), button, buttons, Qt::NoModifier);
    event.setTimestamp(quint64(m_time.count()));
    QApplication::sendEvent(m_target, &event);
}

void TouchDriver::press(const QPointF& point)
{
    if (!m_window)
        return;
    // `childAt` gives the deepest child at the point. A point over no child falls back to the
    // window itself.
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
    // The released button is Left while no buttons remain held. Clearing the target makes later
    // moves do nothing until the next press.
    send(QEvent::MouseButtonRelease, point, Qt::LeftButton, Qt::NoButton);
    m_target = nullptr;
}

void TouchDriver::tap(const QPointF& point)
{
    press(point);
    release(point);
}

void TouchDriver::drag(const QPointF& from, const QPointF& to, std::chrono::milliseconds duration, int steps,
                       bool thenRelease)
{
    // At least one step avoids dividing by zero. For example, 200 ms in 8 steps means 25 ms per
    // step at 1/8 … 8/8 of the way, so the last move lands exactly on `to`.
    steps = std::max(1, steps);
    press(from);
    for (int step = 1; step <= steps; ++step) {
        advance(duration / steps);
        move(from + (to - from) * (qreal(step) / steps));
    }
    if (thenRelease)
        release(to);
}

void TouchDriver::finger(int id, const QPoint& point, FingerStep step)
{
    if (!m_window)
        return;
    if (!m_touchscreen)
        m_touchscreen = QTest::createTouchDevice();
    QTest::QTouchEventWidgetSequence sequence = QTest::touchEvent(m_window, m_touchscreen);
    // The other fingers are restated where they are (a sequence made per call knows no earlier points).
    for (auto it = m_fingers.cbegin(); it != m_fingers.cend(); ++it) {
        if (it.key() != id)
            sequence.move(it.key(), it.value());
    }
    switch (step) {
    case FingerStep::down:
        sequence.press(id, point);
        // `insert` replaces any earlier position stored for the same id.
        m_fingers.insert(id, point);
        break;
    case FingerStep::move:
        sequence.move(id, point);
        m_fingers.insert(id, point);
        break;
    case FingerStep::up:
        sequence.release(id, point);
        // A lifted finger is forgotten, so later sequences no longer restate it.
        m_fingers.remove(id);
        break;
    }
    // The sequence sends itself as it goes out of scope.
}

void TouchDriver::fingerDown(int id, const QPoint& point) { finger(id, point, FingerStep::down); }

void TouchDriver::fingerMove(int id, const QPoint& point) { finger(id, point, FingerStep::move); }

void TouchDriver::fingerUp(int id, const QPoint& point) { finger(id, point, FingerStep::up); }

} // namespace kittest
