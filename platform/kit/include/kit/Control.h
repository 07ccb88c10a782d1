#pragma once

#include "kit/PointerTracker.h"
#include "kit/View.h"

#include <QPointF>

namespace kit {

// One touch as a control tracks it, in the control's coordinates.
struct Touch {
    QPointF location;
    QPointF previousLocation;
};

enum class ControlEvent { touchDown, touchUpInside, touchUpOutside, touchCancel, valueChanged };

// A control: tracks one touch (from the mouse or a touch screen, through a PointerTracker) from
// begin through continue to end or cancel, and tells its targets of events through signals
// (target-action). Every move is a continue, also one within the slop.
//
// A press always goes to the control; beginTracking() decides whether the touch is tracked.
// A tracked touch gets continueTracking() for each move (returning false stops the tracking) and
// endTracking() when it lifts. A touch that is interrupted (touch cancel, the control hidden or
// disabled) gets cancelTracking() instead. Lifting inside the bounds sends touch-up-inside.
class Control : public View {
    Q_OBJECT
public:
    explicit Control(QWidget* parent = nullptr);

    bool isTracking() const { return m_tracking; }
    bool isTouchInside() const { return m_touchInside; }
    bool isHighlighted() const { return m_highlighted; }

    // Sends the signal of `event`.
    void sendActions(ControlEvent event);

signals:
    void touchDown();
    void touchUpInside();
    void touchUpOutside();
    void touchCancel();
    void valueChanged();

protected:
    virtual bool beginTracking(const Touch& touch);
    virtual bool continueTracking(const Touch& touch);
    virtual void endTracking(const Touch& touch);
    virtual void cancelTracking();

    bool event(QEvent* event) override;

private:
    bool pointer(const PointerEvent& event);
    void setHighlighted(bool highlighted);

    PointerTracker m_pointer;
    bool m_tracking = false;
    bool m_touchInside = false;
    bool m_highlighted = false;
};

} // namespace kit
