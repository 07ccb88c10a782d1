/*
 * Lays out its arranged subviews in a row or a column with a box layout that has no margins,
 * turning a stack alignment into each item's alignment across the axis. Arranged views are held
 * through QPointer, so views deleted elsewhere drop out of arrangedSubviews.
 */
#include "kit/StackView.h"

#include <QBoxLayout>

namespace kit {

StackView::StackView(Qt::Orientation axis, QWidget* parent)
    : View(parent)
    , m_axis(axis)
    , m_layout(new QBoxLayout(axis == Qt::Horizontal ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom, this))
{
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    // The layout puts no minimum or maximum size on the stack itself.
    m_layout->setSizeConstraint(QLayout::SetNoConstraint);
}

Qt::Alignment StackView::itemAlignment() const
{
    const bool horizontal = m_axis == Qt::Horizontal;
    switch (m_alignment) {
    // Fill gives no alignment, so items stretch across the axis.
    case StackAlignment::fill: return {};
    // Leading and trailing refer to the cross axis: top or bottom in a row, left or right in a
    // column.
    case StackAlignment::leading: return horizontal ? Qt::AlignTop : Qt::AlignLeft;
    case StackAlignment::center: return horizontal ? Qt::AlignVCenter : Qt::AlignHCenter;
    case StackAlignment::trailing: return horizontal ? Qt::AlignBottom : Qt::AlignRight;
    }
    return {};
}

void StackView::addArrangedSubview(QWidget* view)
{
    // Null views and views already arranged are ignored.
    if (!view || arrangedSubviews().contains(view))
        return;
    // Entries for views deleted elsewhere are removed on each addition.
    m_arranged.removeAll(nullptr);
    m_arranged.append(view);
    m_layout->addWidget(view, 0, itemAlignment());
}

QList<QWidget*> StackView::arrangedSubviews() const
{
    QList<QWidget*> views;
    for (const QPointer<QWidget>& view : m_arranged) {
        if (view)
            views.append(view);
    }
    return views;
}

void StackView::removeArrangedSubview(QWidget* view)
{
    if (!m_arranged.removeAll(view))
        return;
    m_layout->removeWidget(view);
}

void StackView::setSpacing(qreal spacing)
{
    m_spacing = spacing;
    // The box layout takes whole pixels, so 7.5 becomes 8 while the stored value stays exact.
    m_layout->setSpacing(qRound(spacing));
}

void StackView::setAlignment(StackAlignment alignment)
{
    m_alignment = alignment;
    // Existing items are realigned; later ones get the alignment in addArrangedSubview.
    for (QWidget* view : arrangedSubviews())
        m_layout->setAlignment(view, itemAlignment());
    m_layout->invalidate();
}

} // namespace kit
