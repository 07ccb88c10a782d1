/*
 * Table test for aspectFitRect: the largest rect of the given proportions inside the bounding
 * rect, centred along the other axis.
 */
#include "kit/ProportionalFit.h"

#include <gtest/gtest.h>

TEST(AspectFit, FitsCentredAndKeepsTheLimitingSideExact)
{
    // 1000 x 760 in 375 x 600: the width limits, height 375 * 760 / 1000 = 285, top (600 - 285) /
    // 2 = 157.5. A zero or negative side gives an empty rect at the frame's centre.
    const struct {
        const char* name;
        QSizeF aspect;
        QRectF bounding;
        QRectF expected;
    } rows[] = {
        {"wide image in a tall frame", {1000, 760}, {0, 0, 375, 600}, {0, 157.5, 375, 285}},
        {"tall image in a wide frame", {760, 1000}, {0, 0, 600, 375}, {157.5, 0, 285, 375}},
        {"same proportions", {200, 100}, {0, 0, 50, 25}, {0, 0, 50, 25}},
        {"frame away from the origin", {100, 100}, {10, 20, 300, 100}, {110, 20, 100, 100}},
        {"tiny image grows to fit", {2, 1}, {0, 0, 375, 600}, {0, 206.25, 375, 187.5}},
        {"no width", {0, 100}, {0, 0, 100, 50}, {50, 25, 0, 0}},
        {"no height", {100, 0}, {0, 0, 100, 50}, {50, 25, 0, 0}},
        {"negative", {-10, 10}, {0, 0, 100, 50}, {50, 25, 0, 0}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const QRectF fitted = kit::aspectFitRect(row.aspect, row.bounding);
        EXPECT_DOUBLE_EQ(fitted.x(), row.expected.x());
        EXPECT_DOUBLE_EQ(fitted.y(), row.expected.y());
        EXPECT_DOUBLE_EQ(fitted.width(), row.expected.width());
        EXPECT_DOUBLE_EQ(fitted.height(), row.expected.height());
    }
}
