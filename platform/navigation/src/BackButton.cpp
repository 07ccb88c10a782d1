/*
 * Draws the bar's back button as a chevron followed by the title, both in the tint colour.
 * sizeHint and paintContent use the same inset, chevron width and gap, so the text is drawn where
 * its width was measured. Changing the title relays out and repaints the button; changing the tint
 * only repaints it.
 */
#include "BackButton.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace nav::detail {
namespace {

constexpr qreal chevronWidth = 12;
constexpr qreal chevronHeight = 21;
constexpr qreal leadingInset = 8;
constexpr qreal gap = 6;

QFont titleFont()
{
    QFont font;
    font.setPixelSize(17);
    return font;
}

} // namespace

BackButton::BackButton(QWidget* parent)
    : kit::Control(parent)
{
    setCursor(Qt::PointingHandCursor);
    setFont(titleFont());
}

void BackButton::setTitle(const QString& title)
{
    m_title = title;
    // The size hint depends on the title, so the layout must ask for it again.
    updateGeometry();
    update();
}

void BackButton::setTintColor(const QColor& color)
{
    m_tint = color;
    update();
}

QSize BackButton::sizeHint() const
{
    // Example: an empty title gives 8 + 12 + 8 = 28 points; a 40-point title gives 8 + 12 + 6 + 40
    // + 8 = 74. The height of 44 is the bar's row height.
    const qreal text = m_title.isEmpty() ? 0 : gap + QFontMetricsF(font()).horizontalAdvance(m_title);
    return QSize(int(std::ceil(leadingInset + chevronWidth + text + 8)), 44);
}

void BackButton::paintContent(QPainter& painter)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // While highlighted, the chevron and the title are both dimmed.
    if (isHighlighted())
        painter.setOpacity(0.2);
    const qreal midY = height() / 2.0;
    QPainterPath chevron;
    // The tip sits 1 point past the inset and the arms end 2 points short of the chevron's width,
    // 1 point inside its height on each side.
    chevron.moveTo(leadingInset + chevronWidth - 2, midY - chevronHeight / 2 + 1);
    chevron.lineTo(leadingInset + 1, midY);
    chevron.lineTo(leadingInset + chevronWidth - 2, midY + chevronHeight / 2 - 1);
    painter.setPen(QPen(m_tint, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawPath(chevron);
    if (!m_title.isEmpty()) {
        painter.setFont(font());
        const QRectF textRect(leadingInset + chevronWidth + gap, 0, width() - leadingInset - chevronWidth - gap, height());
        painter.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter,
                         QFontMetricsF(font()).elidedText(m_title, Qt::ElideRight, textRect.width()));
    }
    // Restoring the painter keeps the opacity, pen and font from reaching later painting.
    painter.restore();
}

} // namespace nav::detail
