#include "kit/TableViewCell.h"

#include "kit/AnchorLayout.h"

#include <QPainter>

#include <cmath>

namespace kit {
namespace {

// The tallest row the fitting search looks at.
constexpr qreal kMaximumFittingHeight = 10'000;

const QColor kSelectionColor(128, 128, 128, 90);

bool hiddenOnPurpose(const QWidget* view)
{
    return view->isHidden() && view->testAttribute(Qt::WA_WState_ExplicitShowHide);
}

// Whether every subview of `container` with vertical rules gets at least the height its content
// asks at the width it gets, when the container's bounds are `bounds`.
bool contentFits(const QWidget* container, const QRectF& bounds)
{
    auto* layout = qobject_cast<AnchorLayout*>(container->layout());
    if (!layout)
        return true;
    for (int i = 0; i < layout->count(); ++i) {
        const QWidget* child = layout->itemAt(i)->widget();
        if (!child || hiddenOnPurpose(child))
            continue;
        const AxisRules rules = layout->rules(child).vertical;
        if (!rules.start && !rules.end && !rules.center)
            continue;
        const QRectF frame = layout->frameFor(child, bounds);
        qreal wanted = 0;
        if (rules.size)
            wanted = rules.size->value;
        else if (child->hasHeightForWidth())
            wanted = child->heightForWidth(int(std::lround(frame.width())));
        else
            wanted = child->sizeHint().height();
        if (rules.atMost)
            wanted = std::min(wanted, rules.atMost->value);
        if (frame.height() + 0.5 < wanted)
            return false;
    }
    return true;
}

} // namespace

TableViewCell::TableViewCell(QWidget* parent)
    : View(parent)
    , m_contentView(new View(this))
    , m_separator(new View(this))
{
    m_contentView->setObjectName(QStringLiteral("contentView"));
    m_separator->setObjectName(QStringLiteral("separator"));
    m_separator->setAttribute(Qt::WA_TransparentForMouseEvents);
}

void TableViewCell::setAccessoryView(QWidget* view)
{
    if (m_accessoryView == view)
        return;
    if (m_accessoryView)
        m_accessoryView->deleteLater();
    m_accessoryView = view;
    if (view) {
        view->setParent(this);
        if (!hiddenOnPurpose(view))
            view->show();
    }
    setNeedsLayout();
}

void TableViewCell::setSelectionStyle(SelectionStyle style)
{
    m_selectionStyle = style;
    update();
}

void TableViewCell::setHighlighted(bool highlighted)
{
    if (m_highlighted == highlighted)
        return;
    m_highlighted = highlighted;
    update();
}

void TableViewCell::setSelected(bool selected)
{
    if (m_selected == selected)
        return;
    m_selected = selected;
    update();
}

void TableViewCell::prepareForReuse()
{
    setHighlighted(false);
    setSelected(false);
}

QRectF TableViewCell::contentFrame(qreal width, qreal height) const
{
    qreal contentWidth = width;
    if (m_accessoryView && !hiddenOnPurpose(m_accessoryView))
        contentWidth -= m_accessoryView->sizeHint().width() + accessoryMargin + accessorySpacing;
    return QRectF(0, 0, std::max<qreal>(0, contentWidth), height);
}

qreal TableViewCell::fittingHeight(qreal width)
{
    auto fits = [this, width](qreal height) {
        return contentFits(this, QRectF(0, 0, width, height))
            && contentFits(m_contentView, QRectF(QPointF(), contentFrame(width, height).size()));
    };
    if (fits(0))
        return 0;
    // The subviews' heights only grow with the cell's: search for the least one that fits.
    qreal low = 0;
    qreal high = 64;
    while (!fits(high)) {
        low = high;
        high *= 2;
        if (high >= kMaximumFittingHeight)
            return kMaximumFittingHeight;
    }
    while (high - low > 1) {
        const qreal middle = std::floor((low + high) / 2);
        (fits(middle) ? high : low) = middle;
    }
    return high;
}

void TableViewCell::setSeparator(const QColor& color, const QMarginsF& inset, bool shown)
{
    m_separator->setBackgroundColor(color);
    m_separatorInset = inset;
    m_separator->setVisible(shown);
    setNeedsLayout();
}

void TableViewCell::layoutSubviews()
{
    const QRectF content = contentFrame(width(), height());
    m_contentView->setGeometry(content.toAlignedRect());
    if (m_accessoryView && !hiddenOnPurpose(m_accessoryView)) {
        const QSize size = m_accessoryView->sizeHint();
        m_accessoryView->setGeometry(QRectF(width() - accessoryMargin - size.width(), (height() - size.height()) / 2.0,
                                         size.width(), size.height()).toRect());
    }
    // A line one point high along the bottom edge, above everything else.
    m_separator->setGeometry(QRectF(m_separatorInset.left(), height() - 1,
                                 width() - m_separatorInset.left() - m_separatorInset.right(), 1).toRect());
    m_separator->raise();
}

void TableViewCell::paintContent(QPainter& painter)
{
    if (m_selectionStyle != SelectionStyle::none && (m_highlighted || m_selected))
        painter.fillRect(rect(), kSelectionColor);
}

} // namespace kit
