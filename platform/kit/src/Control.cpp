/*
 * Turns pointer events into tracking callbacks and action signals. The handler built in the
 * constructor feeds pointer(), which handles the began, moved, ended and cancelled phases.
 * pointer() keeps the highlight in step with whether the pointer is inside the bounds, and calls
 * the tracking hooks only while tracking stays on. Subclasses override those hooks; the base hooks
 * accept every touch.
 */
#include "kit/Control.h"

#include <QEvent>

namespace kit {

Control::Control(QWidget* parent)
    : View(parent)
    , m_pointer([this](const PointerEvent& event) { return pointer(event); })
{
    setAttribute(Qt::WA_AcceptTouchEvents);
}

void Control::sendActions(ControlEvent event)
{
    switch (event) {
    case ControlEvent::touchDown: emit touchDown(); break;
    case ControlEvent::touchUpInside: emit touchUpInside(); break;
    case ControlEvent::touchUpOutside: emit touchUpOutside(); break;
    case ControlEvent::touchCancel: emit touchCancel(); break;
    case ControlEvent::valueChanged: emit valueChanged(); break;
    }
}

bool Control::beginTracking(const Touch&) { return true; }

bool Control::continueTracking(const Touch&) { return true; }

void Control::endTracking(const Touch&) {}

void Control::cancelTracking() {}

bool Control::pointer(const PointerEvent& event)
{
    const Touch touch{event.position, event.previousPosition};
    switch (event.phase) {
    case PointerPhase::began:
        m_touchInside = true;
        setHighlighted(true);
        // A false result here suppresses the later continueTracking and endTracking calls, yet
        // touchDown is still sent.
        m_tracking = beginTracking(touch);
        sendActions(ControlEvent::touchDown);
        return true; // a press always goes to the control, tracked or not
    case PointerPhase::moved:
        m_touchInside = QRectF(rect()).contains(event.position);
        setHighlighted(m_touchInside);
        if (m_tracking)
            m_tracking = continueTracking(touch);
        break;
    case PointerPhase::ended:
        m_touchInside = QRectF(rect()).contains(event.position);
        setHighlighted(false);
        if (m_tracking) {
            m_tracking = false;
            endTracking(touch);
        }
        // Inside or outside is judged from the release position alone, not from where the pointer
        // went earlier.
        sendActions(m_touchInside ? ControlEvent::touchUpInside : ControlEvent::touchUpOutside);
        break;
    case PointerPhase::cancelled:
        setHighlighted(false);
        if (m_tracking) {
            m_tracking = false;
            cancelTracking();
        }
        sendActions(ControlEvent::touchCancel);
        break;
    }
    return true;
}

void Control::setHighlighted(bool highlighted)
{
    if (m_highlighted == highlighted)
        return;
    m_highlighted = highlighted;
    update();
}

bool Control::event(QEvent* event)
{
    // Events the pointer handler takes never reach View::event.
    if (m_pointer.handle(event)) {
        event->accept();
        return true;
    }
    return View::event(event);
}

} // namespace kit
