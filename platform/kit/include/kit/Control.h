#pragma once

#include "kit/View.h"

#include <QPointF>

namespace kit {

// One touch as a control tracks it, in the control's coordinates.
struct Touch {
    QPointF location;
    QPointF previousLocation;
};

enum class ControlEvent { touchDown, touchUpInside, touchUpOutside, touchCancel, valueChanged };

// A control: tracks one touch (from the mouse or a touch screen) from begin through continue to
// end or cancel, and tells its targets of events through signals (target-action).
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

    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool event(QEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void touchBegan(const QPointF& location);
    void touchMoved(const QPointF& location);
    void touchEnded(const QPointF& location);
    void touchCancelled();
    void setHighlighted(bool highlighted);

    bool m_touchActive = false;
    bool m_tracking = false;
    bool m_touchInside = false;
    bool m_highlighted = false;
    QPointF m_lastLocation;
};

} // namespace kit
