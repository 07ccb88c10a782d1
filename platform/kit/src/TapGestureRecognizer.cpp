#include "kit/TapGestureRecognizer.h"

#include "kit/ViewSupport.h"

#include <QEvent>

namespace kit {

TapGestureRecognizer::TapGestureRecognizer(Action action, QObject* parent)
    : QObject(parent)
    , m_action(std::move(action))
    , m_pointer([this](const PointerEvent& event) { return pointer(event); })
{
}

TapGestureRecognizer::~TapGestureRecognizer() { detach(); }

void TapGestureRecognizer::attach(QWidget* view)
{
    if (view == m_view)
        return;
    detach();
    m_view = view;
    if (view) {
        // Fingers reach the view itself, also inside a view that takes touches (a scroll view).
        view->setAttribute(Qt::WA_AcceptTouchEvents);
        view->installEventFilter(this);
    }
}

void TapGestureRecognizer::detach()
{
    if (m_view)
        m_view->removeEventFilter(this);
    m_view = nullptr;
    m_pointer.cancel();
    m_pointer.resetTapCount();
}

QPointF TapGestureRecognizer::location(const QWidget* target) const
{
    if (!m_view || !target || target == m_view)
        return m_location;
    return m_location + frameIn(m_view, target).topLeft();
}

bool TapGestureRecognizer::pointer(const PointerEvent& event)
{
    if (event.phase == PointerPhase::began)
        return m_enabled;
    if (event.phase == PointerPhase::ended && event.tapCount > 0 && m_enabled) {
        m_location = event.position;
        m_tapCount = event.tapCount;
        if (m_action) {
            auto action = m_action; // the action may replace or delete this recognizer's action
            action(*this);
        }
    }
    return true;
}

bool TapGestureRecognizer::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_view)
        return QObject::eventFilter(watched, event);
    if (m_pointer.handle(event)) {
        event->accept();
        return true;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace kit
