/*
 * This method caches, under each name, an image of what a draw callback paints and blits that
 * image on later calls. The image is drawn anew only when the caller's key, the painter's font or
 * the painted pixel ratio changes. Images are placed on whole device pixels so that the copy
 * matches a direct drawing.
 */
#include "OrnamentSprites.h"

#include "PaintedRatio.h"

#include <cmath>

namespace map::detail {

void OrnamentSprites::paint(QPainter& painter, const QString& name, const QString& key,
                            const std::function<QRectF()>& box, const std::function<void(QPainter&)>& draw)
{
    // A painter that scales or rotates is drawn on directly, since a cached image would not match
    // its pixel grid.
    if (painter.worldTransform().type() > QTransform::TxTranslate) {
        draw(painter);
        return;
    }
    const qreal ratio = paintedRatio(painter);
    // The font and the pixel ratio are added to the key because glyphs and the pixel grid depend
    // on them.
    const QString fullKey = key + QLatin1Char('|') + painter.font().key() + QLatin1Char('|') + QString::number(ratio);
    Sprite& sprite = m_sprites[name];
    if (sprite.key != fullKey) {
        sprite.key = fullKey;
        const QRectF area = box();
        // On whole device pixels, so that the copy lands exactly where the drawing would.
        sprite.at = QPointF(std::floor(area.left() * ratio) / ratio, std::floor(area.top() * ratio) / ratio);
        const QSize pixels(int(std::ceil((area.right() - sprite.at.x()) * ratio)),
                           int(std::ceil((area.bottom() - sprite.at.y()) * ratio)));
        // The image is cleared first, so an empty box leaves a null image and nothing is blitted
        // rather than a stale picture.
        sprite.image = QImage();
        if (!pixels.isEmpty()) {
            sprite.image = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
            sprite.image.setDevicePixelRatio(ratio);
            sprite.image.fill(Qt::transparent);
            QPainter drawing(&sprite.image);
            drawing.setRenderHints(painter.renderHints());
            drawing.setFont(painter.font());
            // Translating by −at lets the callback draw in view points while landing inside the
            // image.
            drawing.translate(-sprite.at);
            draw(drawing);
        }
    }
    if (sprite.image.isNull())
        return;
    painter.save();
    // A plain copy of whole pixels: no antialiasing, no smoothing.
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.drawImage(sprite.at, sprite.image);
    painter.restore();
}

} // namespace map::detail
