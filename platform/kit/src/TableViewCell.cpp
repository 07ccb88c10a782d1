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

// How much more height than it gets the most squeezed subview of `container` with vertical
// rules asks for at the width it gets, when the container's bounds are `bounds`; zero or less
// when all of them fit.
qreal shortfall(const QWidget* container, const QRectF& bounds)
{
    auto* layout = qobject_cast<AnchorLayout*>(container->layout());
    if (!layout)
        return 0;
    qreal most = 0;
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
        most = std::max(most, wanted - frame.height());
    }
    return most;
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
    auto missing = [this, width](qreal height) {
        return std::max(shortfall(this, QRectF(0, 0, width, height)),
            shortfall(m_contentView, QRectF(QPointF(), contentFrame(width, height).size())));
    };
    // A subview tied to both the top and the bottom grows point for point with the cell, so the
    // shortfall at no height is usually the answer; other rules get there in a few more steps.
    qreal height = 0;
    for (int step = 0; step < 4; ++step) {
        const qreal lacking = missing(height);
        if (lacking < 0.5)
            return height;
        height = std::ceil(height + lacking);
        if (height >= kMaximumFittingHeight)
            return kMaximumFittingHeight;
    }
    // The subviews' heights only grow with the cell's: search for the least height that fits.
    qreal low = height;
    qreal high = height * 2;
    while (missing(high) >= 0.5) {
        low = high;
        high *= 2;
        if (high >= kMaximumFittingHeight)
            return kMaximumFittingHeight;
    }
    while (high - low > 1) {
        const qreal middle = std::floor((low + high) / 2);
        (missing(middle) < 0.5 ? high : low) = middle;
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
