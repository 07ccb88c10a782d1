/*
 * Tests two numeric helpers: rounding a value to a multiple of a step, and measuring text width as
 * a whole number no smaller than the font's natural width.
 */
#include "core/Rounding.h"
#include "core/TextWidth.h"

#include <QFont>
#include <QFontMetricsF>

#include <gtest/gtest.h>

#include <cmath>

TEST(Rounding, RoundsToStep)
{
    // Non-negative values go to the nearest multiple with halves going up (12.5 to 15); the
    // negative cases expect the next lower multiple, as -0.2 to -1.
    const struct { double value; double step; double expected; } cases[] = {
        {12.0, 5, 10}, {12.5, 5, 15}, {7.5, 5, 10}, {7.4, 5, 5}, {0, 5, 0}, {-3.3, 1, -4}, {-0.2, 1, -1}, {3, 1, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.value << " step " << c.step);
        EXPECT_DOUBLE_EQ(core::rounded(c.value, c.step), c.expected);
    }
}

TEST(TextWidth, EmptyIsZeroAndFractionsRoundUp)
{
    QFont font;
    font.setPointSizeF(13);
    EXPECT_EQ(core::width(QString(), 20, font), 0);
    for (const QString& text : {QStringLiteral("7"), QStringLiteral("128"), QStringLiteral("1 024 photos")}) {
        const double natural = QFontMetricsF(font).size(0, text).width();
        const double result = core::width(text, 20, font);
        EXPECT_EQ(result, std::ceil(natural)) << text.toStdString();
        EXPECT_GE(result, natural);
        EXPECT_EQ(result, std::floor(result));
    }
}
