#pragma once

#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QWidget>

#include <functional>

namespace kit {

// Recognises a tap (press and release within a short distance) on the view it is attached to,
// including on subviews that leave the touch to that view, and runs its action. The touches of a
// recognised tap are consumed, so the view's ancestors do not see them.
class TapGestureRecognizer : public QObject {
    Q_OBJECT
public:
    using Action = std::function<void(TapGestureRecognizer&)>;

    // How far (points) the touch may move and still be a tap.
    static constexpr qreal allowableMovement = 10;

    explicit TapGestureRecognizer(Action action, QObject* parent = nullptr);
    ~TapGestureRecognizer() override;

    void setAction(Action action) { m_action = std::move(action); }

    // Attaches to `view` (leaving any view it was attached to); detach() leaves it.
    void attach(QWidget* view);
    void detach();
    QWidget* view() const { return m_view; }

    bool isEnabled() const { return m_enabled; }
    void setEnabled(bool enabled) { m_enabled = enabled; }

    // Where the tap happened, in the coordinates of `target` (the attached view when null).
    QPointF location(const QWidget* target = nullptr) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Action m_action;
    QPointer<QWidget> m_view;
    bool m_enabled = true;
    bool m_pressed = false;
    QPointF m_start;
    QPointF m_location;
};

} // namespace kit
