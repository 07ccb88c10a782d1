#include "kit/TapGestureRecognizer.h"

#include "kit/ViewSupport.h"
#include "kit/WatchedPress.h"

#include <QCoreApplication>
#include <QEvent>
#include <QLineF>
#include <QMouseEvent>
#include <QPointerEvent>

namespace kit {

// Watches, through an application event filter, the pointer sequences that begin on a subview of
// the recognizer's view, and reports those that stayed a tap. It never takes an event. A press that
// no subview takes travels on to the view, whose own tracking then recognizes it (and says so).
class TapGestureRecognizer::SubviewWatcher : public QObject {
public:
    explicit SubviewWatcher(TapGestureRecognizer* recognizer)
        : QObject(recognizer)
        , m_recognizer(recognizer)
    {
        QCoreApplication::instance()->installEventFilter(this);
    }
    ~SubviewWatcher() override
    {
        if (QCoreApplication* app = QCoreApplication::instance())
            app->removeEventFilter(this);
    }

    // The view's own tracking took the press being watched.
    void viewTookPress() { m_press.tap = false; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (!isPointerSequenceEvent(event->type()))
            return false;
        const QWidget* view = m_recognizer->m_view;
        if (view && watched->isWidgetType() && view->isAncestorOf(static_cast<QWidget*>(watched)))
            watch(static_cast<QPointerEvent*>(event));
        return false;
    }

private:
    struct Press : WatchedPress {
        bool tap = false;
    };

    void watch(const QPointerEvent* event)
    {
        if (event->points().isEmpty() && event->type() != QEvent::TouchCancel)
            return;
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::TouchBegin:
            if (const std::optional<WatchedPress> press = m_press.startedBy(event))
                m_press = Press{*press, event->points().size() == 1};
            return;
        case QEvent::MouseMove:
        case QEvent::TouchUpdate:
            if (m_press.active && m_press.isTouch == (event->type() == QEvent::TouchUpdate))
                follow(event);
            return;
        case QEvent::MouseButtonRelease:
        case QEvent::TouchEnd: {
            if (!m_press.active || m_press.isTouch != (event->type() == QEvent::TouchEnd))
                return;
            follow(event);
            const Press press = std::exchange(m_press, Press{});
            if (press.tap)
                m_recognizer->subviewTapped(press.primaryPosition(event));
            return;
        }
        default: // a touch cancel
            m_press = Press{};
            return;
        }
    }

    // A second finger or a move past the slop makes the sequence no tap.
    void follow(const QPointerEvent* event)
    {
        if (m_press.isTouch && event->points().size() > 1)
            m_press.tap = false;
        if (QLineF(m_press.startGlobal, m_press.primaryPosition(event)).length() > m_recognizer->rules().slop)
            m_press.tap = false;
    }

    TapGestureRecognizer* m_recognizer;
    Press m_press;
};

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

void TapGestureRecognizer::setRecognizesOverActiveSubviews(bool recognizes)
{
    if (recognizes == recognizesOverActiveSubviews())
        return;
    if (recognizes) {
        m_subviewWatcher = new SubviewWatcher(this);
    } else {
        delete m_subviewWatcher;
        m_subviewWatcher = nullptr;
    }
}

void TapGestureRecognizer::subviewTapped(const QPointF& position)
{
    if (!m_enabled || !m_view || !m_view->isVisible() || !m_view->isEnabled())
        return;
    m_location = m_view->mapFromGlobal(position);
    m_tapCount = 1;
    if (m_action) {
        auto action = m_action; // the action may replace or delete this recognizer's action
        action(*this);
    }
}

QPointF TapGestureRecognizer::location(const QWidget* target) const
{
    if (!m_view || !target || target == m_view)
        return m_location;
    return m_location + frameIn(m_view, target).topLeft();
}

bool TapGestureRecognizer::pointer(const PointerEvent& event)
{
    if (event.phase == PointerPhase::began) {
        if (m_enabled && m_subviewWatcher)
            m_subviewWatcher->viewTookPress();
        return m_enabled;
    }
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
