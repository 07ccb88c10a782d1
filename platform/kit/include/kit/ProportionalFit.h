#pragma once

#include <QRectF>
#include <QSizeF>

namespace kit {

// The largest rectangle with the proportions of `aspectRatio` that fits inside `bounding`,
// centred in it. An aspect ratio without area gives an empty rectangle at the centre.
QRectF aspectFitRect(const QSizeF& aspectRatio, const QRectF& bounding);

} // namespace kit
