#pragma once

#include "kit/Image.h"

namespace ui {

// The image without the bottom 5 % of its height: the top 95 % of the bitmap (displayed width and
// height in points times the scale, rounded outward to whole pixels and held to the bitmap), with
// the scale and orientation of the original. It never fails: an image without a bitmap, or one that
// cannot be cut, comes back unchanged.
kit::Image croppingBottomFivePercent(const kit::Image& image);

} // namespace ui
