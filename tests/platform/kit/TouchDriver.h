#pragma once

#include <QEvent>
#include <QMap>
#include <QPointF>
#include <QPointer>
#include <QWidget>

#include <chrono>

class QPointingDevice;

namespace kittest {

// Drives a window with mouse events as a finger would: a press goes to the widget under the point
// (Qt's own hit test, so transparent widgets let it through), and the moves and the release of that
// touch go to the same widget; events a widget ignores travel up to its parents as real ones do.
// Points are fractional, in the window's coordinates.
//
// Mouse events carry the driver's own clock as their time stamp; it stands still until advance()
// moves it, so timing (double taps, flick speeds) is exact and independent of the machine's speed.
//
// Fingers go through Qt's touch-screen path (QTest), with the platform's time stamps: each call
// sends one touch event holding every finger that is down.
class TouchDriver {
public:
    explicit TouchDriver(QWidget* window);

    void press(const QPointF& point);
    void move(const QPointF& point);
    void release(const QPointF& point);
    void tap(const QPointF& point);
    // Press at `from`, `steps` even moves to `to` spread over `duration`, release there unless told not to.
    void drag(const QPointF& from, const QPointF& to, std::chrono::milliseconds duration, int steps = 5,
              bool thenRelease = true);

    void advance(std::chrono::milliseconds by) { m_time += by; }

    void fingerDown(int id, const QPoint& point);
    void fingerMove(int id, const QPoint& point);
    void fingerUp(int id, const QPoint& point);

    // The widget the current touch went to.
    QWidget* target() const { return m_target; }

    // `point` of `view` in the coordinates of its window.
    static QPointF inWindow(const QWidget* view, const QPointF& point);

private:
    void send(QEvent::Type type, const QPointF& point, Qt::MouseButton button, Qt::MouseButtons buttons);
    enum class FingerStep { down, move, up };
    void finger(int id, const QPoint& point, FingerStep step);

    QPointer<QWidget> m_window;
    QPointer<QWidget> m_target;
    std::chrono::milliseconds m_time{100'000};
    QPointingDevice* m_touchscreen = nullptr;
    QMap<int, QPoint> m_fingers;
};

} // namespace kittest
