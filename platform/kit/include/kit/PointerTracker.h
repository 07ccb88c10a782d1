#pragma once

#include <QEvent>
#include <QList>
#include <QPointF>

#include <chrono>
#include <functional>
#include <memory>
#include <vector>

namespace kit {

// One pointer (a finger, or the mouse with its left button down) of a tracked sequence.
struct PointerPoint {
    int id = 0;
    QPointF position;      // now
    QPointF startPosition; // where it went down
};

enum class PointerPhase { began, moved, ended, cancelled };

// What the tracker reports. Positions are in the coordinates of the widget that received the
// events (for an event filter: the watched widget).
struct PointerEvent {
    PointerPhase phase = PointerPhase::began;
    bool isTouch = false;
    // The primary pointer: the mouse, or the first finger still down (after the last finger
    // lifts: the last one that lifted).
    QPointF position;
    QPointF previousPosition; // of the primary pointer at the previous report
    QPointF startPosition;    // of the primary pointer when the sequence began
    // Every pointer down now (a lifted finger is gone from the list; empty when the sequence ends).
    QList<PointerPoint> points;
    // True once the primary pointer has gone farther than the slop from its start; it stays true.
    bool pastSlop = false;
    // At began: the number of taps this press makes if it turns out to be a tap (2 for the second
    // press of a double tap). At ended: that number when the sequence was a tap, otherwise 0. A tap
    // is one pointer that went down and up without passing the slop.
    int tapCount = 0;
    // Points per second of the primary pointer over its last moves; zero when it stood still
    // before lifting. Meaningful at moved and ended.
    QPointF velocity;
    // The event's time stamp.
    std::chrono::milliseconds timestamp{0};
};

// The rules a user expects of pointer input; platform() reads the desktop's own settings.
struct PointerRules {
    // Movement (points) from the start below which a pointer has not moved: not a drag, still a tap.
    qreal slop = 10;
    // A tap continues a tap sequence (double tap, ...) when it goes down within this time after the
    // previous tap lifted and within this distance of it (the touch distance for a finger, also
    // when it comes as mouse events).
    std::chrono::milliseconds multiTapInterval{400};
    qreal mouseMultiTapDistance = 5;
    qreal touchMultiTapDistance = 10;

    static PointerRules platform();
};

// Whether `type` is a mouse press, move or release or any touch event: the events a watcher of
// another widget's press sequences looks at.
bool isPointerSequenceEvent(QEvent::Type type);

// Turns the mouse and touch events a widget receives into one sequence of began, moved (any number),
// then ended or cancelled, and hands each to its handler. Mouse: the left button; touch: all fingers,
// the sequence ends when the last one lifts. Every move is reported, also within the slop; a
// consumer that drags waits for pastSlop.
//
// Feed it every event the widget receives (from event() or an event filter) through handle(); it
// answers whether the event was taken. The handler's answer at began decides whether the sequence is
// taken: false leaves that event to the widget's ancestors and nothing more is reported for it.
// A sequence is cancelled by a touch cancel, by losing the mouse grab, when the widget is hidden or
// disabled, by cancel(), and when the tracker is destroyed while tracking (without a report).
//
// Typical use, in a widget:
//     PointerTracker m_pointer{[this](const PointerEvent& e) { return pointer(e); }};
//     bool event(QEvent* e) override
//     {
//         if (m_pointer.handle(e)) { e->accept(); return true; }
//         return QWidget::event(e);
//     }
// (a widget that takes touches sets Qt::WA_AcceptTouchEvents). Pan: wait for pastSlop, then follow
// position − previousPosition; pinch and rotation: compare the first two points with their start
// positions; double click: tapCount == 2 at ended.
//
// Time stamps are the events' own (a double tap spans two presses of the same device); events made
// without one take the time of a steady clock.
//
// Not thread-safe; the main thread, as every widget.
class PointerTracker {
public:
    // Called with each report; its answer counts at began only.
    using Handler = std::function<bool(const PointerEvent&)>;

    explicit PointerTracker(Handler handler, PointerRules rules = PointerRules::platform());

    const PointerRules& rules() const { return m_rules; }
    void setRules(const PointerRules& rules) { m_rules = rules; }

    // Takes what belongs to pointer tracking and reports it; returns true when the event was taken
    // (the caller then stops its delivery, accepted).
    bool handle(QEvent* event);

    bool isTracking() const { return m_tracking; }

    // Ends the current sequence with a cancelled report; nothing when none runs.
    void cancel();

    // Forgets the previous tap, so the next press starts a new tap sequence.
    void resetTapCount() { m_lastTapValid = false; }

private:
    struct Sample {
        std::chrono::milliseconds time;
        QPointF position;
    };

    bool begin(const QList<PointerPoint>& points, bool isTouch, std::chrono::milliseconds time, bool finger);
    void update(const QList<PointerPoint>& points, std::chrono::milliseconds time);
    void finish(PointerPhase phase, const QPointF& lastPosition, std::chrono::milliseconds time);
    PointerEvent report(PointerPhase phase) const;
    QPointF velocity(std::chrono::milliseconds now) const;
    bool handleMouse(QEvent* event);
    bool handleTouch(QEvent* event);

    Handler m_handler;
    PointerRules m_rules;
    std::shared_ptr<int> m_life = std::make_shared<int>(0); // expires with the tracker

    bool m_tracking = false;
    bool m_isTouch = false; // touch events (not mouse events)
    bool m_finger = false;  // a touch screen, also through mouse events Qt made from its touches
    int m_primaryId = 0;
    QList<PointerPoint> m_points;
    QPointF m_position;
    QPointF m_previousPosition;
    QPointF m_startPosition;
    bool m_pastSlop = false;
    bool m_multiTouch = false; // more than one finger went down: not a tap
    int m_tapCount = 0;
    std::chrono::milliseconds m_time{0};
    std::vector<Sample> m_samples;

    // The previous tap, for double taps.
    bool m_lastTapValid = false;
    bool m_lastTapTouch = false;
    QPointF m_lastTapPosition;
    std::chrono::milliseconds m_lastTapTime{0};
    int m_lastTapCount = 0;
};

} // namespace kit
