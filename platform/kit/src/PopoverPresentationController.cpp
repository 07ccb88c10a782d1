/*
 * Presents a view controller as a popover panel beside a source view, with an arrow pointing at
 * it, or full screen on phones and when there is no source view. placement chooses the side, size
 * and position of the panel. presentationTransitionWillBegin adds a tap-catching layer and then
 * the chrome, and containerViewWillLayoutSubviews resizes both and reshapes the chrome from a
 * fresh placement on each layout. A tap outside the panel dismisses through the presenting
 * controller unless m_shouldDismiss vetoes it.
 */
#include "kit/PopoverPresentationController.h"

#include "kit/DeviceProfile.h"
#include "kit/TapGestureRecognizer.h"
#include "kit/View.h"
#include "kit/ViewController.h"
#include "kit/ViewSupport.h"
#include "kit/Window.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <array>

namespace kit {
namespace {

constexpr QSizeF defaultContentSize(375, 600);
constexpr qreal panelRadius = 13;

// The background of `content` at `point` (in its coordinates): the innermost opaque kit::View
// background there; white when there is none.
QColor backgroundAt(QWidget* content, const QPointF& point)
{
    // When nothing is at the point, childAt gives null and the walk starts at content itself.
    QWidget* widget = content->childAt(point.toPoint());
    for (widget = widget ? widget : content; widget; widget = widget->parentWidget()) {
        const auto* view = qobject_cast<const View*>(widget);
        if (view && view->backgroundColor().isValid() && view->backgroundColor().alpha() == 255)
            return view->backgroundColor();
        // The walk stops at content, so views above it never lend their colour.
        if (widget == content)
            break;
    }
    return Qt::white;
}

// The panel and its arrow drawn behind the presented view, in the colour of the content where the
// arrow meets it.
class PopoverChrome : public View {
public:
    PopoverChrome(QWidget* content, QWidget* parent)
        : View(parent)
        , m_content(content)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

    void setShape(const QRectF& panel, std::optional<ArrowDirection> arrow, const QPointF& tip)
    {
        m_panel = panel;
        m_arrow = arrow;
        m_tip = tip;
        update();
    }

protected:
    void paintContent(QPainter& painter) override
    {
        if (!m_arrow)
            return;
        const qreal h = PopoverPresentationController::arrowHeight;
        QPolygonF triangle;
        switch (*m_arrow) {
        case ArrowDirection::up:
            // Each triangle has its tip at the source and a base 2h wide on the panel edge that
            // faces it.
            triangle << m_tip << QPointF(m_tip.x() - h, m_panel.top()) << QPointF(m_tip.x() + h, m_panel.top());
            break;
        case ArrowDirection::down:
            triangle << m_tip << QPointF(m_tip.x() - h, m_panel.bottom()) << QPointF(m_tip.x() + h, m_panel.bottom());
            break;
        case ArrowDirection::left:
            triangle << m_tip << QPointF(m_panel.left(), m_tip.y() - h) << QPointF(m_panel.left(), m_tip.y() + h);
            break;
        case ArrowDirection::right:
            triangle << m_tip << QPointF(m_panel.right(), m_tip.y() - h) << QPointF(m_panel.right(), m_tip.y() + h);
            break;
        }
        QPainterPath path;
        path.addRoundedRect(m_panel, panelRadius, panelRadius);
        path.addPolygon(triangle);
        // Winding fill plus simplified merges panel and arrow into one outline, so the border does
        // not cross where they join.
        path.setFillRule(Qt::WindingFill);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(QColor(0, 0, 0, 40), 1));
        // arrowBase becomes a content coordinate by subtracting the panel origin, which takes the
        // content to sit at the panel frame: a panel at (100, 200) with an up arrow tipped at
        // (150, 190) gives base (150, 200) and content point (50, 0).
        painter.setBrush(m_content ? backgroundAt(m_content, arrowBase() - m_panel.topLeft()) : QColor(Qt::white));
        painter.drawPath(path.simplified());
    }

private:
    // The point of the panel, just inside its edge, where the arrow meets it.
    QPointF arrowBase() const
    {
        // Shrinking by one pixel keeps the clamped point on a pixel inside the panel rather than
        // on its far edge.
        const QRectF inside = m_panel.adjusted(0, 0, -1, -1);
        return QPointF(std::clamp(m_tip.x(), inside.left(), inside.right()),
                       std::clamp(m_tip.y(), inside.top(), inside.bottom()));
    }

    QPointer<QWidget> m_content;
    QRectF m_panel;
    std::optional<ArrowDirection> m_arrow;
    QPointF m_tip;
};

// When high is below low, low wins.
qreal clampTo(qreal value, qreal low, qreal high) { return std::max(low, std::min(value, high)); }

} // namespace

PopoverPresentationController::PopoverPresentationController(ViewController* presented)
    : PresentationController(presented, nullptr)
{
    // There is no presenting controller at construction; the controller is parented to the
    // presented one.
    setParent(presented);
}

bool PopoverPresentationController::adaptsToFullScreen() const
{
    // With no source view there is nothing to point at, so the popover always goes full screen.
    if (!m_sourceView)
        return true;
    const auto* window = containerView() ? qobject_cast<const Window*>(containerView()->window()) : nullptr;
    // The window's idiom wins; the device profile serves when the container is not in a Window.
    const Idiom idiom = window ? window->idiom() : DeviceProfile::current().idiom;
    return idiom == Idiom::phone;
}

std::optional<ArrowDirection> PopoverPresentationController::arrowDirection() const
{
    if (!containerView() || adaptsToFullScreen())
        return std::nullopt;
    return placement().arrow;
}

PopoverPresentationController::Placement PopoverPresentationController::placement() const
{
    QWidget* container = containerView();
    // All geometry is in container coordinates, inside the safe area less the margin. A null
    // m_sourceRect means the whole source view.
    const QRectF area = safeAreaRect(container).adjusted(margin, margin, -margin, -margin);
    QRectF source = m_sourceRect.isNull() ? QRectF(m_sourceView->rect()) : m_sourceRect;
    source.translate(frameIn(m_sourceView, container).topLeft());

    QSizeF wanted = presentedViewController() ? presentedViewController()->preferredContentSize() : QSizeF();
    if (wanted.isEmpty())
        wanted = defaultContentSize;

    struct Side {
        ArrowDirection arrow;
        QRectF room; // where the panel may go on this side
        QPointF tip;
    };
    // Each side's room is the area past the source and the arrow's height, and its tip is the
    // middle of the source edge facing the panel. When several sides fit, the order up, down,
    // left, right decides.
    const std::array<Side, 4> sides{{
        {ArrowDirection::up, QRectF(QPointF(area.left(), source.bottom() + arrowHeight), area.bottomRight()),
         QPointF(source.center().x(), source.bottom())},
        {ArrowDirection::down, QRectF(area.topLeft(), QPointF(area.right(), source.top() - arrowHeight)),
         QPointF(source.center().x(), source.top())},
        {ArrowDirection::left, QRectF(QPointF(source.right() + arrowHeight, area.top()), area.bottomRight()),
         QPointF(source.right(), source.center().y())},
        {ArrowDirection::right, QRectF(area.topLeft(), QPointF(source.left() - arrowHeight, area.bottom())),
         QPointF(source.left(), source.center().y())},
    }};
    // An empty set of permitted directions means any direction.
    const ArrowDirections permitted = m_permitted ? m_permitted : anyArrowDirection;
    const Side* chosen = nullptr;
    for (const Side& side : sides) {
        if (permitted.testFlag(side.arrow) && side.room.width() >= wanted.width() && side.room.height() >= wanted.height()) {
            chosen = &side;
            break;
        }
    }
    // When nothing fits whole, the permitted side with the largest area wins, with negative widths
    // or heights counting as 0; on a tie the earlier side stays.
    if (!chosen) {
        auto roomOf = [](const Side& s) { return std::max(0.0, s.room.width()) * std::max(0.0, s.room.height()); };
        for (const Side& side : sides)
            if (permitted.testFlag(side.arrow) && (!chosen || roomOf(side) > roomOf(*chosen)))
                chosen = &side;
    }
    // The panel shrinks to its room in each dimension.
    const QSizeF size(std::min(wanted.width(), std::max(0.0, chosen->room.width())),
                      std::min(wanted.height(), std::max(0.0, chosen->room.height())));
    QRectF frame(QPointF(), size);
    const QRectF& room = chosen->room;
    switch (chosen->arrow) {
    case ArrowDirection::up:
    case ArrowDirection::down:
        // Centred on the tip, then clamped into the room: with the room's right edge at 1000, a
        // tip at x 900 and a width of 375, the left edge is 712.5, clamped to 625.
        frame.moveLeft(clampTo(chosen->tip.x() - size.width() / 2, room.left(), room.right() - size.width()));
        // The panel sits flush against the arrow gap: at the top of the room below the source, or
        // at the bottom of the room above it.
        frame.moveTop(chosen->arrow == ArrowDirection::up ? room.top() : room.bottom() - size.height());
        break;
    case ArrowDirection::left:
    case ArrowDirection::right:
        frame.moveTop(clampTo(chosen->tip.y() - size.height() / 2, room.top(), room.bottom() - size.height()));
        frame.moveLeft(chosen->arrow == ArrowDirection::left ? room.left() : room.right() - size.width());
        break;
    }
    return {frame, chosen->arrow, chosen->tip};
}

bool PopoverPresentationController::shouldRemovePresentersView() const { return adaptsToFullScreen(); }

QRectF PopoverPresentationController::frameOfPresentedViewInContainerView() const
{
    if (!containerView() || adaptsToFullScreen())
        return PresentationController::frameOfPresentedViewInContainerView();
    return placement().frame;
}

void PopoverPresentationController::presentationTransitionWillBegin()
{
    // m_chrome guards against adding the layers twice.
    if (adaptsToFullScreen() || m_chrome)
        return;
    // Below the panel, a layer that takes the taps outside it.
    m_outside = new View(containerView());
    m_outside->setGeometry(containerView()->rect());
    m_outside->show();
    auto* tap = new TapGestureRecognizer([this](TapGestureRecognizer&) { outsideTapped(); }, m_outside);
    tap->attach(m_outside);
    // The chrome is created after the outside layer, so it stacks above it; since it ignores the
    // mouse, taps fall through to the outside layer.
    m_chrome = new PopoverChrome(presentedView(), containerView());
    m_chrome->setGeometry(containerView()->rect());
    m_chrome->show();
}

void PopoverPresentationController::outsideTapped()
{
    // An m_shouldDismiss that returns false keeps the popover open.
    if (m_shouldDismiss && !m_shouldDismiss())
        return;
    if (ViewController* presenting = presentingViewController())
        presenting->dismiss(true);
}

void PopoverPresentationController::containerViewWillLayoutSubviews()
{
    // The base class places the presented view first; then both layers are resized to the
    // container and the chrome is reshaped.
    PresentationController::containerViewWillLayoutSubviews();
    if (m_outside)
        m_outside->setGeometry(containerView()->rect());
    if (!m_chrome)
        return;
    m_chrome->setGeometry(containerView()->rect());
    const Placement now = placement();
    static_cast<PopoverChrome*>(m_chrome.data())->setShape(now.frame, now.arrow, now.arrowTip);
}

} // namespace kit
