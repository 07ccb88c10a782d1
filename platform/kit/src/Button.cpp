/*
 * Draws a tinted button showing its image when that has a bitmap, and otherwise its title.
 * sizeHint follows the same choice, and a highlighted button paints at 0.2 opacity.
 */
#include "kit/Button.h"

#include "kit/ImageView.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace kit {
namespace {

constexpr qreal kTitleMargin = 8;

} // namespace

Button::Button(QWidget* parent)
    : Button(std::nullopt, parent)
{
}

Button::Button(std::optional<Image> image, QWidget* parent)
    : Control(parent)
    , m_image(std::move(image))
{
    setCursor(Qt::PointingHandCursor);
}

void Button::setImage(std::optional<Image> image)
{
    m_image = std::move(image);
    // Setters that change content call updateGeometry as well, because the size hint depends on
    // it; the tint only repaints.
    updateGeometry();
    update();
}

void Button::setTitle(const QString& title)
{
    m_title = title;
    updateGeometry();
    update();
}

void Button::setTintColor(const QColor& color)
{
    m_tintColor = color;
    update();
}

QSize Button::sizeHint() const
{
    // A title's width is its advance plus a margin on each side: 50 wide gives 66.
    if ((!m_image || !m_image->hasBitmap()) && !m_title.isEmpty()) {
        const QFontMetricsF metrics(font());
        return QSize(int(std::ceil(metrics.horizontalAdvance(m_title) + 2 * kTitleMargin)),
                     int(std::ceil(metrics.height())));
    }
    // With neither a bitmap nor a title the hint is (0, 0).
    if (!m_image || !m_image->hasBitmap())
        return QSize(0, 0);
    const QSizeF size = m_image->size();
    return QSize(int(std::ceil(size.width())), int(std::ceil(size.height())));
}

void Button::paintContent(QPainter& painter)
{
    const QColor tint = m_tintColor.isValid() ? m_tintColor : defaultTintColor();
    painter.save();
    if (isHighlighted())
        painter.setOpacity(0.2);
    if (m_image && m_image->hasBitmap()) {
        const QSizeF size = m_image->size();
        const QPointF center = QRectF(rect()).center();
        // The image is centered at its natural size, not scaled to the button.
        const QRectF target(QPointF(center.x() - size.width() / 2, center.y() - size.height() / 2), size);
        drawImage(painter, *m_image, target, tint);
    } else if (!m_title.isEmpty()) {
        painter.setPen(tint);
        painter.setFont(font());
        const QRectF area = QRectF(rect()).adjusted(kTitleMargin, 0, -kTitleMargin, 0);
        // The title is elided at the right to fit between the margins.
        painter.drawText(area, Qt::AlignCenter,
                         QFontMetricsF(font()).elidedText(m_title, Qt::ElideRight, area.width()));
    }
    painter.restore();
}

} // namespace kit
