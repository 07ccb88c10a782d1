/*
 * Turns mouse and touch events into one pointer sequence at a time, reported to a handler as
 * began, moved, then ended or cancelled PointerEvents. handle routes events by type. begin starts
 * a sequence and lets the handler claim it, update follows the primary point, and finish or cancel
 * closes it. m_tracking and m_isTouch gate every later event, so mouse and touch streams never mix
 * within a sequence. Between sequences the tracker keeps the last tap to count multi-taps, and
 * during a sequence it keeps timed samples to report velocity.
 */
#include "kit/PointerTracker.h"

#include <QGuiApplication>
#include <QLineF>
#include <QMouseEvent>
#include <QStyleHints>
#include <QTouchEvent>

namespace kit {
namespace {

using std::chrono::milliseconds;

// Moves older than this do not count towards the velocity at release.
constexpr milliseconds kVelocityWindow{100};

milliseconds timestampOf(const QInputEvent* event)
{
    // An event without a timestamp falls back to the steady clock.
    if (event->timestamp() != 0)
        return milliseconds(event->timestamp());
    return std::chrono::duration_cast<milliseconds>(std::chrono::steady_clock::now().time_since_epoch());
}

QList<PointerPoint> touchPoints(const QTouchEvent* event, const QList<PointerPoint>& known)
{
    QList<PointerPoint> points;
    for (const QEventPoint& point : event->points()) {
        // Released points are dropped; each remaining point keeps the start position it had in
        // known, or starts where it is now.
        if (point.state() == QEventPoint::Released)
            continue;
        PointerPoint tracked{point.id(), point.position(), point.position()};
        for (const PointerPoint& old : known) {
            if (old.id == point.id())
                tracked.startPosition = old.startPosition;
        }
        points.append(tracked);
    }
    return points;
}

} // namespace

// Starts from the default rules and overrides slop and the multi-tap limits from the style hints
// when they exist.
PointerRules PointerRules::platform()
{
    PointerRules rules;
    if (const QStyleHints* hints = QGuiApplication::styleHints()) {
        rules.slop = hints->startDragDistance();
        rules.multiTapInterval = milliseconds(hints->mouseDoubleClickInterval());
        rules.mouseMultiTapDistance = hints->mouseDoubleClickDistance();
        rules.touchMultiTapDistance = hints->touchDoubleTapDistance();
    }
    return rules;
}

PointerTracker::PointerTracker(Handler handler, PointerRules rules)
    : m_handler(std::move(handler))
    , m_rules(rules)
{
}

// Lists the event types that take part in a sequence; double clicks are not among them.
bool isPointerSequenceEvent(QEvent::Type type)
{
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseMove:
    case QEvent::MouseButtonRelease:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
        return true;
    default:
        return false;
    }
}

bool PointerTracker::handle(QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::MouseButtonRelease:
        return handleMouse(event);
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
        return handleTouch(event);
    // A lost mouse grab ends only a mouse sequence; a running touch sequence goes on.
    case QEvent::UngrabMouse:
        if (m_tracking && !m_isTouch)
            cancel();
        return false;
    case QEvent::Hide:
        cancel();
        return false;
    case QEvent::EnabledChange:
        cancel(); // enabled again: no sequence runs anyway
        return false;
    default:
        return false;
    }
}

bool PointerTracker::handleMouse(QEvent* event)
{
    auto* mouse = static_cast<QMouseEvent*>(event);
    const milliseconds time = timestampOf(mouse);
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        if (mouse->button() != Qt::LeftButton)
            return m_tracking && !m_isTouch; // other buttons during a drag belong to it
        if (m_tracking)
            return !m_isTouch; // the double-click twin of the press that began this sequence
        // Mouse presses use point id 0. A press synthesized from a touchscreen counts as a finger,
        // so it uses the touch multi-tap distance.
        return begin({PointerPoint{0, mouse->position(), mouse->position()}}, false, time,
            mouse->device() && mouse->device()->type() == QInputDevice::DeviceType::TouchScreen);
    case QEvent::MouseMove:
        if (!m_tracking || m_isTouch)
            return false;
        update({PointerPoint{0, mouse->position(), m_startPosition}}, time);
        return true;
    case QEvent::MouseButtonRelease:
        if (!m_tracking || m_isTouch)
            return false;
        if (mouse->button() == Qt::LeftButton)
            finish(PointerPhase::ended, mouse->position(), time);
        return true;
    default:
        return false;
    }
}

bool PointerTracker::handleTouch(QEvent* event)
{
    auto* touch = static_cast<QTouchEvent*>(event);
    const milliseconds time = timestampOf(touch);
    switch (event->type()) {
    case QEvent::TouchBegin:
        // A new TouchBegin while a sequence runs is consumed and ignored.
        if (m_tracking)
            return true;
        {
            const QList<PointerPoint> points = touchPoints(touch, {});
            if (points.isEmpty())
                return false;
            return begin(points, true, time, true);
        }
    case QEvent::TouchUpdate:
        if (!m_tracking || !m_isTouch)
            return false;
        update(touchPoints(touch, m_points), time);
        return true;
    case QEvent::TouchEnd:
        if (!m_tracking || !m_isTouch)
            return false;
        {
            // If the primary point is not in the event, the sequence ends at its last known
            // position.
            QPointF last = m_position;
            for (const QEventPoint& point : touch->points()) {
                if (point.id() == m_primaryId)
                    last = point.position();
            }
            finish(PointerPhase::ended, last, time);
        }
        return true;
    case QEvent::TouchCancel:
        cancel(); // the system takes the pointer away, whichever device it was
        return true;
    default:
        return false;
    }
}

bool PointerTracker::begin(const QList<PointerPoint>& points, bool isTouch, milliseconds time, bool finger)
{
    m_tracking = true;
    m_isTouch = isTouch;
    m_points = points;
    m_primaryId = points.first().id;
    m_position = m_previousPosition = m_startPosition = points.first().position;
    m_pastSlop = false;
    m_multiTouch = points.size() > 1;
    m_time = time;
    m_samples = {{time, m_position}};

    m_finger = finger;
    const qreal reach = finger ? m_rules.touchMultiTapDistance : m_rules.mouseMultiTapDistance;
    // A press continues a multi-tap only after a tap from the same kind of device, within the
    // interval and the reach: a last tap at 1000 ms, an interval of 400 ms and a press at 1300 ms
    // that is 3 px away with a reach of 5 give the last count plus 1. A clock running backwards
    // breaks the chain.
    const bool continues = m_lastTapValid && m_lastTapTouch == finger && time >= m_lastTapTime
        && time - m_lastTapTime <= m_rules.multiTapInterval && QLineF(m_lastTapPosition, m_position).length() <= reach;
    m_tapCount = continues ? m_lastTapCount + 1 : 1;

    const PointerEvent began = report(PointerPhase::began);
    // alive expires if the handler destroys the tracker, and then no member is written after the
    // call.
    const std::weak_ptr<int> alive = m_life;
    Handler handler = m_handler; // the handler may destroy this tracker
    const bool taken = handler && handler(began);
    if (!taken && !alive.expired())
        m_tracking = false; // declined: the events go on to the widget's ancestors
    return taken;
}

void PointerTracker::update(const QList<PointerPoint>& points, milliseconds time)
{
    if (points.isEmpty())
        return; // every finger lifted; TouchEnd follows
    if (points.size() > 1)
        m_multiTouch = true;
    const PointerPoint* primary = nullptr;
    for (const PointerPoint& point : points) {
        if (point.id == m_primaryId)
            primary = &point;
    }
    m_points = points;
    if (primary) {
        m_previousPosition = m_position;
        m_position = primary->position;
    } else {
        // The primary finger lifted: the next one takes over from where it is, without a jump.
        m_primaryId = points.first().id;
        m_position = m_previousPosition = points.first().position;
        m_startPosition = points.first().startPosition;
        // The old samples belonged to another finger; clearing them keeps the switch from showing
        // up as a burst of velocity.
        m_samples.clear();
    }
    // Once past slop, a sequence stays past slop even if the point comes back.
    if (!m_pastSlop && QLineF(m_startPosition, m_position).length() > m_rules.slop)
        m_pastSlop = true;
    m_time = time;
    m_samples.push_back({time, m_position});
    // Samples older than the window are dropped, but the newest always stays: samples at 0, 50 and
    // 120 ms with time 120 keep 50 and 120.
    while (m_samples.size() > 1 && time - m_samples.front().time > kVelocityWindow)
        m_samples.erase(m_samples.begin());

    const PointerEvent moved = report(PointerPhase::moved);
    Handler handler = m_handler;
    if (handler)
        handler(moved);
}

void PointerTracker::finish(PointerPhase phase, const QPointF& lastPosition, milliseconds time)
{
    m_tracking = false;
    m_previousPosition = m_position;
    m_position = lastPosition;
    if (!m_pastSlop && QLineF(m_startPosition, m_position).length() > m_rules.slop)
        m_pastSlop = true;
    m_time = time;
    m_samples.push_back({time, m_position});
    m_points.clear();

    // Only an ended, single-point sequence that never left the slop counts as a tap. Anything else
    // breaks the chain, so the next press starts at 1, and reports a tap count of 0.
    const bool tap = phase == PointerPhase::ended && !m_pastSlop && !m_multiTouch;
    m_lastTapValid = tap;
    if (tap) {
        m_lastTapTouch = m_finger;
        m_lastTapPosition = m_position;
        m_lastTapTime = time;
        m_lastTapCount = m_tapCount;
    } else {
        m_tapCount = 0;
    }

    PointerEvent last = report(phase);
    // A cancelled sequence reports no velocity, so a handler gets no fling from a cancel.
    if (phase == PointerPhase::cancelled)
        last.velocity = QPointF();
    // Samples are cleared only after report has used them.
    m_samples.clear();
    Handler handler = m_handler;
    if (handler)
        handler(last);
}

void PointerTracker::cancel()
{
    // Reuses the last position and time, since a cancel brings no new point.
    if (m_tracking)
        finish(PointerPhase::cancelled, m_position, m_time);
}

PointerEvent PointerTracker::report(PointerPhase phase) const
{
    PointerEvent event;
    event.phase = phase;
    event.isTouch = m_isTouch;
    event.position = m_position;
    event.previousPosition = m_previousPosition;
    event.startPosition = m_startPosition;
    event.points = m_points;
    event.pastSlop = m_pastSlop;
    event.tapCount = m_tapCount;
    event.velocity = velocity(m_time);
    event.timestamp = m_time;
    return event;
}

QPointF PointerTracker::velocity(milliseconds now) const
{
    // From the oldest sample still inside the window to the newest.
    const Sample* oldest = nullptr;
    for (const Sample& sample : m_samples) {
        // Samples are in time order, so the first one inside the window is the oldest that counts.
        if (now - sample.time <= kVelocityWindow) {
            oldest = &sample;
            break;
        }
    }
    if (!oldest || m_samples.empty())
        return {};
    const Sample& newest = m_samples.back();
    const auto elapsed = newest.time - oldest->time;
    if (elapsed <= milliseconds(0))
        return {};
    // Gives pixels per second: from (1000 ms, x 10) to (1050 ms, x 60) is 50 px in 50 ms, an x
    // velocity of 1000.
    return (newest.position - oldest->position) * (1000.0 / double(elapsed.count()));
}

} // namespace kit
