/*
 * Checks ui::croppingBottomFivePercent. Each case builds a kit::Image from a generated bitmap with
 * a scale and orientation, crops it, and compares the new bitmap size with the expected one. Scale
 * and orientation must pass through unchanged. Pixels at the top and at the bottom-right corner of
 * the kept area must match the source, which shows the crop keeps original rows rather than
 * resampling. An image without a bitmap comes back equal to itself.
 */
#include "ui/ImageCrop.h"

#include <gtest/gtest.h>

using kit::Image;
using kit::ImageOrientation;

namespace {

// Each pixel carries its column in red and its row in green (modulo 256), so a pixel moved by the
// crop compares unequal.
QImage bitmap(int w, int h)
{
    QImage image(w, h, QImage::Format_ARGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, qRgb(x % 256, y % 256, 7));
    return image;
}

TEST(ImageCropTest, KeepsTheTopNinetyFivePercent)
{
    struct Case {
        const char* name;
        QSize pixels;
        qreal scale;
        ImageOrientation orientation;
        QSize expected;
    };
    // Worked numbers: 800 rows × 0.95 = 760, and 667 × 0.95 = 633.65, which is kept as 634. A
    // quarter-turned 800 x 400 bitmap shows as 400 x 800 points, so the kept 400 x 760 is held to
    // the stored 400 rows.
    const Case cases[] = {
        {"200 x 400 points at scale 2", {400, 800}, 2, ImageOrientation::up, {400, 760}},
        {"667 rows, rounded outward", {300, 667}, 1, ImageOrientation::up, {300, 634}},
        {"1000 x 800 at scale 1", {1000, 800}, 1, ImageOrientation::up, {1000, 760}},
        {"one row stays one row", {10, 1}, 1, ImageOrientation::up, {10, 1}},
        {"scale 3 with a thirds-of-a-point size", {100, 301}, 3, ImageOrientation::down, {100, 286}},
        // Quarter-turned: the rectangle comes from the displayed size (400 x 800 points) and is
        // held to the stored 800 x 400 bitmap.
        {"turned right", {800, 400}, 1, ImageOrientation::right, {400, 400}},
        {"turned left, small", {100, 40}, 1, ImageOrientation::left, {40, 40}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Image source(bitmap(c.pixels.width(), c.pixels.height()), c.scale, c.orientation);
        const Image cropped = ui::croppingBottomFivePercent(source);
        EXPECT_EQ(cropped.bitmap().size(), c.expected);
        EXPECT_EQ(cropped.scale(), c.scale);
        EXPECT_EQ(cropped.orientation(), c.orientation);
        // Compares column 3 of row 0, so every case bitmap must be at least 4 pixels wide.
        EXPECT_EQ(cropped.bitmap().pixel(3, 0), source.bitmap().pixel(3, 0)); // the top is kept
        EXPECT_EQ(cropped.bitmap().pixel(c.expected.width() - 1, c.expected.height() - 1),
                  source.bitmap().pixel(c.expected.width() - 1, c.expected.height() - 1));
    }
}

TEST(ImageCropTest, ImageWithoutABitmapComesBackUnchanged)
{
    const Image none;
    const Image cropped = ui::croppingBottomFivePercent(none);
    EXPECT_FALSE(cropped.hasBitmap());
    EXPECT_EQ(cropped, none);
}

} // namespace
