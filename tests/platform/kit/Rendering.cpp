/*
 * Renders a widget and its children onto a transparent image scaled by `scale`, its device pixel
 * ratio set to match.
 */
#include "Rendering.h"

#include <QWidget>

namespace kittest {

QImage render(QWidget* widget, qreal scale)
{
    QImage image((QSizeF(widget->size()) * scale).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(scale);
    image.fill(Qt::transparent);
    widget->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

} // namespace kittest
