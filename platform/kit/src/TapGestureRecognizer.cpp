#include "kit/TapGestureRecognizer.h"

#include "kit/ViewSupport.h"

#include <QLineF>
#include <QMouseEvent>

namespace kit {

TapGestureRecognizer::TapGestureRecognizer(Action action, QObject* parent)
    : QObject(parent)
    , m_action(std::move(action))
{
}

TapGestureRecognizer::~TapGestureRecognizer() { detach(); }

void TapGestureRecognizer::attach(QWidget* view)
{
    if (view == m_view)
        return;
    detach();
    m_view = view;
    if (view)
        view->installEventFilter(this);
}

void TapGestureRecognizer::detach()
{
    if (m_view)
        m_view->removeEventFilter(this);
    m_view = nullptr;
    m_pressed = false;
}

QPointF TapGestureRecognizer::location(const QWidget* target) const
{
    if (!m_view || !target || target == m_view)
        return m_location;
    return m_location + frameIn(m_view, target).topLeft();
}

bool TapGestureRecognizer::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_view || !m_enabled)
        return QObject::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::LeftButton)
            break;
        m_pressed = true;
        m_start = mouse->position();
        mouse->accept();
        return true;
    }
    case QEvent::MouseMove: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (!m_pressed)
            break;
        if (QLineF(m_start, mouse->position()).length() > allowableMovement)
            m_pressed = false;
        mouse->accept();
        return true;
    }
    case QEvent::MouseButtonRelease: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::LeftButton || !m_pressed)
            break;
        m_pressed = false;
        mouse->accept();
        if (QLineF(m_start, mouse->position()).length() <= allowableMovement) {
            m_location = mouse->position();
            if (m_action) {
                auto action = m_action; // the action may replace or delete this recognizer's action
                action(*this);
            }
        }
        return true;
    }
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace kit
