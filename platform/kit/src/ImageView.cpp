/*
 * Draws an optional Image inside a widget according to a content mode. imageRect turns the image's
 * size and the widget's rect into a target rectangle. paintContent clips for modes that can
 * overflow and passes that rectangle to drawImage, which tints template images before stretching
 * the bitmap onto it. Setters store their value and repaint; only setImage also asks for new
 * geometry, since sizeHint depends on the image alone.
 */
#include "kit/ImageView.h"

#include <QPainter>

#include <cmath>

namespace kit {

QColor defaultTintColor() { return QColor(0, 122, 255); }

void drawImage(QPainter& painter, const Image& image, const QRectF& target, const QColor& tint)
{
    if (!image.hasBitmap() || target.isEmpty())
        return;
    // Template images take the given tint, or defaultTintColor when the tint is invalid; other
    // images are drawn as they are.
    const Image shown = image.isTemplate() ? image.withTintColor(tint.isValid() ? tint : defaultTintColor()) : image;
    QImage bitmap = shown.displayBitmap();
    // With the ratio at 1 the full pixel rect is the source, so target alone sets the drawn size.
    bitmap.setDevicePixelRatio(1.0);
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, bitmap, QRectF(bitmap.rect()));
    painter.restore();
}

ImageView::ImageView(QWidget* parent)
    : ImageView(std::nullopt, parent)
{
}

ImageView::ImageView(std::optional<Image> image, QWidget* parent)
    : View(parent)
    , m_image(std::move(image))
{
    setAttribute(Qt::WA_TransparentForMouseEvents); // an image view takes no touches
}

void ImageView::setImage(std::optional<Image> image)
{
    m_image = std::move(image);
    updateGeometry();
    update();
    emit imageChanged();
}

void ImageView::setContentMode(ContentMode mode)
{
    m_contentMode = mode;
    update();
}

void ImageView::setTintColor(const QColor& color)
{
    m_tintColor = color;
    update();
}

QRectF ImageView::imageRect() const
{
    const QRectF bounds = rect();
    if (!m_image || !m_image->hasBitmap())
        return {};
    const QSizeF size = m_image->size();
    if (size.isEmpty())
        return {};
    switch (m_contentMode) {
    case ContentMode::scaleToFill:
        return bounds;
    case ContentMode::scaleAspectFit:
    case ContentMode::scaleAspectFill: {
        const qreal sx = bounds.width() / size.width();
        const qreal sy = bounds.height() / size.height();
        // Fit takes the smaller scale and fill the larger: for bounds 200x100 and an image of
        // 50x50, sx is 4 and sy is 2, so fit draws 100x100 at x 50 and fill draws 200x200 at y
        // -50.
        const qreal s = m_contentMode == ContentMode::scaleAspectFit ? qMin(sx, sy) : qMax(sx, sy);
        const QSizeF fitted = size * s;
        return QRectF(bounds.center().x() - fitted.width() / 2, bounds.center().y() - fitted.height() / 2,
                      fitted.width(), fitted.height());
    }
    case ContentMode::center:
        return QRectF(bounds.center().x() - size.width() / 2, bounds.center().y() - size.height() / 2,
                      size.width(), size.height());
    }
    // Reached only for a mode value not listed above.
    return bounds;
}

QSize ImageView::sizeHint() const
{
    if (!m_image || !m_image->hasBitmap())
        return QSize(0, 0);
    const QSizeF size = m_image->size();
    // Fractional sizes round up, so 10.2x7 gives 11x7.
    return QSize(int(std::ceil(size.width())), int(std::ceil(size.height())));
}

void ImageView::paintContent(QPainter& painter)
{
    if (!m_image)
        return;
    painter.save();
    // Only fill and center can reach past the bounds, so only they clip.
    if (m_contentMode == ContentMode::scaleAspectFill || m_contentMode == ContentMode::center)
        painter.setClipRect(rect());
    drawImage(painter, *m_image, imageRect(), m_tintColor);
    painter.restore();
}

} // namespace kit
