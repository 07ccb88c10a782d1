#include "kit/Control.h"

#include <QMouseEvent>
#include <QTouchEvent>

namespace kit {

Control::Control(QWidget* parent)
    : View(parent)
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

void Control::touchBegan(const QPointF& location)
{
    m_touchActive = true;
    m_touchInside = true;
    m_lastLocation = location;
    setHighlighted(true);
    m_tracking = beginTracking({location, location});
    sendActions(ControlEvent::touchDown);
}

void Control::touchMoved(const QPointF& location)
{
    if (!m_touchActive)
        return;
    const Touch touch{location, m_lastLocation};
    m_lastLocation = location;
    m_touchInside = QRectF(rect()).contains(location);
    setHighlighted(m_touchInside);
    if (m_tracking)
        m_tracking = continueTracking(touch);
}

void Control::touchEnded(const QPointF& location)
{
    if (!m_touchActive)
        return;
    const Touch touch{location, m_lastLocation};
    m_touchActive = false;
    m_touchInside = QRectF(rect()).contains(location);
    setHighlighted(false);
    if (m_tracking) {
        m_tracking = false;
        endTracking(touch);
    }
    sendActions(m_touchInside ? ControlEvent::touchUpInside : ControlEvent::touchUpOutside);
}

void Control::touchCancelled()
{
    if (!m_touchActive)
        return;
    m_touchActive = false;
    setHighlighted(false);
    if (m_tracking) {
        m_tracking = false;
        cancelTracking();
    }
    sendActions(ControlEvent::touchCancel);
}

void Control::setHighlighted(bool highlighted)
{
    if (m_highlighted == highlighted)
        return;
    m_highlighted = highlighted;
    update();
}

void Control::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || m_touchActive) {
        event->ignore();
        return;
    }
    event->accept();
    touchBegan(event->position());
}

void Control::mouseMoveEvent(QMouseEvent* event)
{
    event->accept();
    touchMoved(event->position());
}

void Control::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    event->accept();
    touchEnded(event->position());
}

bool Control::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd: {
        auto* touch = static_cast<QTouchEvent*>(event);
        if (touch->points().isEmpty())
            return true;
        const QPointF location = touch->points().first().position();
        if (event->type() == QEvent::TouchBegin)
            touchBegan(location);
        else if (event->type() == QEvent::TouchUpdate)
            touchMoved(location);
        else
            touchEnded(location);
        event->accept();
        return true;
    }
    case QEvent::TouchCancel:
        touchCancelled();
        event->accept();
        return true;
    case QEvent::UngrabMouse:
        touchCancelled();
        break;
    default:
        break;
    }
    return View::event(event);
}

void Control::hideEvent(QHideEvent* event)
{
    touchCancelled();
    View::hideEvent(event);
}

void Control::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::EnabledChange && !isEnabled())
        touchCancelled();
    View::changeEvent(event);
}

} // namespace kit
