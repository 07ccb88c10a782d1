/*
 * Crops the bottom 5 % off an image's bitmap, and returns the input unchanged whenever nothing
 * sensible can be cut.
 */
#include "ui/ImageCrop.h"

#include <cmath>

namespace ui {

kit::Image croppingBottomFivePercent(const kit::Image& image)
{
    if (!image.hasBitmap())
        return image;
    const QSizeF size = image.size();
    const double width = size.width() * image.scale();
    const double height = (size.height() * 0.95) * image.scale();
    if (!std::isfinite(width) || !std::isfinite(height))
        return image;
    // Rounded outward to whole pixels, then held to the bitmap.
    const QRect wanted(0, 0, int(std::ceil(qMin(width, 1e9))), int(std::ceil(qMin(height, 1e9))));
    const QRect cut = wanted.intersected(image.bitmap().rect());
    if (cut.isEmpty())
        return image;
    QImage bitmap = image.bitmap().copy(cut);
    if (bitmap.isNull())
        return image;
    return kit::Image(std::move(bitmap), image.scale(), image.orientation());
}

} // namespace ui
