#pragma once

#include "kit/PresentationController.h"

#include <QFlags>
#include <QPointer>
#include <QRectF>

#include <functional>
#include <optional>

namespace kit {

class View;

// Which way the arrow of a popover may point (towards its source).
enum class ArrowDirection { up = 0x1, down = 0x2, left = 0x4, right = 0x8 };
Q_DECLARE_FLAGS(ArrowDirections, ArrowDirection)
inline constexpr ArrowDirections anyArrowDirection = ArrowDirections::fromInt(0xF);

// The presentation of a controller whose style is popover: a panel of the presented controller's
// preferred content size (375 x 600 when it has none) beside a rectangle of a source view, with an
// arrow pointing at it. The first permitted direction in the order up, down, left, right whose side
// has room for the whole panel wins; with no such side the one with most room does, and the panel
// shrinks to it. The arrow has the panel's colour: the background of the presented content where
// the arrow meets it (the innermost opaque kit::View background there), white when it has none.
// A tap outside the panel dismisses the popover (animated) unless the presenter's
// shouldDismiss() answers no; the tap reaches nothing else. In a phone-idiom window the
// presentation adapts: it covers the window as a full-screen one does, without an arrow.
class PopoverPresentationController : public PresentationController {
    Q_OBJECT
public:
    static constexpr qreal arrowHeight = 13;
    static constexpr qreal margin = 10;

    explicit PopoverPresentationController(ViewController* presented);

    QWidget* sourceView() const { return m_sourceView; }
    void setSourceView(QWidget* view) { m_sourceView = view; }
    // In the source view's coordinates; a null rectangle means the source view's bounds.
    QRectF sourceRect() const { return m_sourceRect; }
    void setSourceRect(const QRectF& rect) { m_sourceRect = rect; }
    ArrowDirections permittedArrowDirections() const { return m_permitted; }
    void setPermittedArrowDirections(ArrowDirections directions) { m_permitted = directions; }
    // Asked when the user taps outside the panel; unset, every such tap dismisses the popover.
    void setShouldDismiss(std::function<bool()> ask) { m_shouldDismiss = std::move(ask); }

    // True while presented in a phone-idiom window (or any window when there is no source view).
    bool adaptsToFullScreen() const;
    // The direction the arrow points in the current layout; none while adapted or not presented.
    std::optional<ArrowDirection> arrowDirection() const;

    // True while adapted to full screen.
    bool shouldRemovePresentersView() const override;
    QRectF frameOfPresentedViewInContainerView() const override;
    void presentationTransitionWillBegin() override;
    void containerViewWillLayoutSubviews() override;

private:
    struct Placement {
        QRectF frame;
        std::optional<ArrowDirection> arrow;
        QPointF arrowTip;
    };
    Placement placement() const;

    QPointer<QWidget> m_sourceView;
    QRectF m_sourceRect;
    ArrowDirections m_permitted = anyArrowDirection;
    void outsideTapped();

    QPointer<View> m_chrome;
    QPointer<View> m_outside;
    std::function<bool()> m_shouldDismiss;
};

} // namespace kit

Q_DECLARE_OPERATORS_FOR_FLAGS(kit::ArrowDirections)
