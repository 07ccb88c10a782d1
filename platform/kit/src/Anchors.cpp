/*
 * Places one view by anchors held in its parent's AnchorLayout. Each setter runs through change(),
 * which reads the view's current Rules from that layout, edits a single slot, and writes them
 * back, so calls can be chained and a later call to the same setter replaces the earlier pin. The
 * compound setters (center, edges, safeEdges, size) are chains of the single-slot ones. A view
 * without a parent gets a warning and keeps its rules.
 */
#include "kit/Anchors.h"

#include "kit/AnchorLayout.h"

namespace kit {

Placement::Placement(QWidget* view)
    : m_view(view)
{
}

void Placement::change(const std::function<void(Rules&)>& edit)
{
    // A Placement built on a null view ignores every call.
    if (!m_view)
        return;
    QWidget* owner = m_view->parentWidget();
    if (!owner) {
        qWarning("kit: a view needs a parent before it can be placed by anchors");
        return;
    }
    // Without a layout from AnchorLayout::of the edit is dropped.
    AnchorLayout* layout = AnchorLayout::of(owner);
    if (!layout)
        return;
    // Read, edit, write back: only the slot touched by the edit changes, and pins set by earlier
    // calls stay.
    Rules rules = layout->rules(m_view);
    edit(rules);
    layout->setRules(m_view, rules);
}

Placement& Placement::leading(const Anchor& anchor, qreal constant, int priority)
{
    change([&](Rules& r) { r.horizontal.start = Pin{anchor, constant, priority}; });
    return *this;
}

Placement& Placement::trailing(const Anchor& anchor, qreal constant, int priority)
{
    change([&](Rules& r) { r.horizontal.end = Pin{anchor, constant, priority}; });
    return *this;
}

Placement& Placement::top(const Anchor& anchor, qreal constant, int priority)
{
    change([&](Rules& r) { r.vertical.start = Pin{anchor, constant, priority}; });
    return *this;
}

Placement& Placement::bottom(const Anchor& anchor, qreal constant, int priority)
{
    change([&](Rules& r) { r.vertical.end = Pin{anchor, constant, priority}; });
    return *this;
}

Placement& Placement::centerX(const Anchor& anchor, qreal constant, int priority)
{
    change([&](Rules& r) { r.horizontal.center = Pin{anchor, constant, priority}; });
    return *this;
}

Placement& Placement::centerY(const Anchor& anchor, qreal constant, int priority)
{
    change([&](Rules& r) { r.vertical.center = Pin{anchor, constant, priority}; });
    return *this;
}

Placement& Placement::center(QWidget* other)
{
    return centerX(centerXOf(other)).centerY(centerYOf(other));
}

Placement& Placement::edges(QWidget* other, const QMarginsF& insets)
{
    // The trailing and bottom constants are the negated insets: insets of 10 on every side give
    // constants 10, -10, 10 and -10.
    return leading(leadingOf(other), insets.left())
        .trailing(trailingOf(other), -insets.right())
        .top(topOf(other), insets.top())
        .bottom(bottomOf(other), -insets.bottom());
}

Placement& Placement::safeEdges(QWidget* other, const QMarginsF& insets)
{
    return leading(safeLeadingOf(other), insets.left())
        .trailing(safeTrailingOf(other), -insets.right())
        .top(safeTopOf(other), insets.top())
        .bottom(safeBottomOf(other), -insets.bottom());
}

Placement& Placement::width(qreal value, int priority)
{
    change([&](Rules& r) { r.horizontal.size = SizeRule{value, priority}; });
    return *this;
}

Placement& Placement::height(qreal value, int priority)
{
    change([&](Rules& r) { r.vertical.size = SizeRule{value, priority}; });
    return *this;
}

Placement& Placement::size(const QSizeF& value)
{
    return width(value.width()).height(value.height());
}

Placement& Placement::maxWidth(qreal value, int priority)
{
    change([&](Rules& r) { r.horizontal.atMost = SizeRule{value, priority}; });
    return *this;
}

Placement& Placement::maxHeight(qreal value, int priority)
{
    change([&](Rules& r) { r.vertical.atMost = SizeRule{value, priority}; });
    return *this;
}

Placement& Placement::clear()
{
    // Resets every slot at once, horizontal and vertical, to the defaults of Rules.
    change([](Rules& r) { r = Rules{}; });
    return *this;
}

Rules Placement::rules() const
{
    // Only reads: it uses the parent's existing layout, never warns, and returns default Rules
    // when there is no parent or the layout is not an AnchorLayout.
    if (!m_view || !m_view->parentWidget())
        return {};
    if (auto* layout = qobject_cast<AnchorLayout*>(m_view->parentWidget()->layout()))
        return layout->rules(m_view);
    return {};
}

} // namespace kit
