/*
 * Fits a rectangle of given proportions inside a bounding rectangle, as large as the bounds allow
 * and centred in them.
 */
#include "kit/ProportionalFit.h"

#include <cmath>

namespace kit {

QRectF aspectFitRect(const QSizeF& aspectRatio, const QRectF& bounding)
{
    const qreal w = aspectRatio.width();
    const qreal h = aspectRatio.height();
    // Zero, negative, NaN or infinite proportions give an empty rect at the bounding centre.
    if (!(w > 0) || !(h > 0) || !std::isfinite(w) || !std::isfinite(h))
        return QRectF(bounding.center(), QSizeF(0, 0));
    // The limiting side takes the bounding size exactly; the other follows the proportions.
    const bool widthLimits = bounding.width() / w <= bounding.height() / h;
    // Example: 16x9 in 100x100 gives 100/16 = 6.25 ≤ 100/9, so the result is 100x56.25 at y offset
    // 21.875.
    const QSizeF fitted = widthLimits ? QSizeF(bounding.width(), h * bounding.width() / w)
                                      : QSizeF(w * bounding.height() / h, bounding.height());
    return QRectF(bounding.x() + (bounding.width() - fitted.width()) / 2,
        bounding.y() + (bounding.height() - fitted.height()) / 2, fitted.width(), fitted.height());
}

} // namespace kit
