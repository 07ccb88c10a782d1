#include "kit/Button.h"

#include "kit/ImageView.h"

#include <QPainter>

#include <cmath>

namespace kit {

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
    if (!m_image || !m_image->hasBitmap())
        return QSize(0, 0);
    const QSizeF size = m_image->size();
    return QSize(int(std::ceil(size.width())), int(std::ceil(size.height())));
}

void Button::paintContent(QPainter& painter)
{
    if (!m_image || !m_image->hasBitmap())
        return;
    const QSizeF size = m_image->size();
    const QPointF center = QRectF(rect()).center();
    const QRectF target(QPointF(center.x() - size.width() / 2, center.y() - size.height() / 2), size);
    painter.save();
    if (isHighlighted())
        painter.setOpacity(0.2);
    drawImage(painter, *m_image, target, m_tintColor.isValid() ? m_tintColor : defaultTintColor());
    painter.restore();
}

} // namespace kit
