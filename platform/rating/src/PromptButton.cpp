/*
 * Draws a prompt button: a half-pixel hairline along the top, a faint dark overlay while
 * highlighted, and the title centred in the tint colour. The font is 17 pixels, demibold for the
 * preferred choice and normal otherwise.
 */
#include "PromptButton.h"

#include <QPainter>

namespace rating::detail {
namespace {

const QColor tint(0x00, 0x7A, 0xFF);
const QColor hairline(0x3C, 0x3C, 0x43, 0x5C);

} // namespace

PromptButton::PromptButton(const QString& title, bool preferred, QWidget* parent)
    : kit::Control(parent)
    , m_title(title)
{
    QFont font;
    font.setPixelSize(17);
    font.setWeight(preferred ? QFont::DemiBold : QFont::Normal);
    setFont(font);
    setCursor(Qt::PointingHandCursor);
}

void PromptButton::paintContent(QPainter& painter)
{
    painter.fillRect(QRectF(0, 0, width(), 0.5), hairline);
    if (isHighlighted())
        painter.fillRect(rect(), QColor(0, 0, 0, 0x14));
    painter.setPen(tint);
    painter.setFont(font());
    painter.drawText(rect(), Qt::AlignCenter, m_title);
}

} // namespace rating::detail
