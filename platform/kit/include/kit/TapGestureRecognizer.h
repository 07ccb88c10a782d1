#pragma once

#include "kit/PointerTracker.h"

#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QWidget>

#include <functional>

namespace kit {

// Recognises a tap (press and release without passing the pointer slop, see PointerTracker) on the
// view it is attached to, including on subviews that leave the touch to that view, and runs its
// action. The touches of every sequence that begins on the view are consumed, so the view's
// ancestors do not see them. A sequence cut short (the view hidden or disabled, a touch cancel)
// is no tap.
//
// Subviews that take touches themselves (a scroll view, a control) keep them from the view, so by
// default a tap on them is not the view's. With recognizesOverActiveSubviews() it is: the subview
// still gets every event and does with them what it does, and one pointer that goes down and up
// on it without passing the slop also runs this recognizer's action (with a tap count of 1).
class TapGestureRecognizer : public QObject {
    Q_OBJECT
public:
    using Action = std::function<void(TapGestureRecognizer&)>;

    explicit TapGestureRecognizer(Action action, QObject* parent = nullptr);
    ~TapGestureRecognizer() override;

    void setAction(Action action) { m_action = std::move(action); }

    // Attaches to `view` (leaving any view it was attached to); detach() leaves it.
    void attach(QWidget* view);
    void detach();
    QWidget* view() const { return m_view; }

    bool recognizesOverActiveSubviews() const { return m_subviewWatcher != nullptr; }
    void setRecognizesOverActiveSubviews(bool recognizes);

    bool isEnabled() const { return m_enabled; }
    void setEnabled(bool enabled) { m_enabled = enabled; }

    // Where the tap happened, in the coordinates of `target` (the attached view when null).
    QPointF location(const QWidget* target = nullptr) const;
    // 1 for a single tap, 2 for the second tap of a double tap, and so on.
    int tapCount() const { return m_tapCount; }

    // How far the touch may move and still be a tap, and what makes a double tap.
    const PointerRules& rules() const { return m_pointer.rules(); }
    void setRules(const PointerRules& rules) { m_pointer.setRules(rules); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class SubviewWatcher;
    friend class SubviewWatcher;

    bool pointer(const PointerEvent& event);
    // A tap that a subview took, at `position` (global).
    void subviewTapped(const QPointF& position);

    Action m_action;
    PointerTracker m_pointer;
    QPointer<QWidget> m_view;
    bool m_enabled = true;
    QPointF m_location;
    int m_tapCount = 0;
    SubviewWatcher* m_subviewWatcher = nullptr;
};

} // namespace kit
