#pragma once

#include <QEvent>
#include <QPointF>
#include <QPointer>
#include <QWidget>

namespace kittest {

// Drives a window with mouse events as a finger would: a press goes to the widget under the point
// (Qt's own hit test, so transparent widgets let it through), and the moves and the release of that
// touch go to the same widget; events a widget ignores travel up to its parents as real ones do.
// Points are fractional, in the window's coordinates.
class TouchDriver {
public:
    explicit TouchDriver(QWidget* window);

    void press(const QPointF& point);
    void move(const QPointF& point);
    void release(const QPointF& point);
    void tap(const QPointF& point);

    // The widget the current touch went to.
    QWidget* target() const { return m_target; }

    // `point` of `view` in the coordinates of its window.
    static QPointF inWindow(const QWidget* view, const QPointF& point);

private:
    void send(QEvent::Type type, const QPointF& point, Qt::MouseButton button, Qt::MouseButtons buttons);

    QPointer<QWidget> m_window;
    QPointer<QWidget> m_target;
};

} // namespace kittest
