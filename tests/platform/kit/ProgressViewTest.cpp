/*
 * Checks ProgressView's clamping of progress and its fill rectangle, and ActivityIndicator's
 * sizes, animation and hiding when stopped.
 */
#include "kit/ActivityIndicator.h"
#include "kit/ProgressView.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <limits>

using namespace std::chrono_literals;

TEST(ProgressView, HoldsProgressWithinZeroToOneAndFillsFromTheLeadingEdge)
{
    kit::ProgressView bar;
    bar.resize(200, 3);
    EXPECT_EQ(bar.sizeHint().height(), 3);
    EXPECT_EQ(bar.progress(), 0);
    EXPECT_FALSE(bar.trackTintColor().isValid()) << "bar style: no track";

    // Values beyond either end clamp to it; NaN reads as 0 and infinity as 1.
    const struct {
        float set;
        float expected;
    } rows[] = {{0.25f, 0.25f}, {1.5f, 1}, {-0.5f, 0}, {std::numeric_limits<float>::quiet_NaN(), 0},
        {std::numeric_limits<float>::infinity(), 1}, {1, 1}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.set);
        bar.setProgress(row.set);
        EXPECT_EQ(bar.progress(), row.expected);
    }

    // A quarter of 200 is a 50-point fill: at the left, or from 150 to 200 when laid out right to
    // left.
    bar.setProgress(0.25f);
    EXPECT_EQ(bar.filledRect(), QRectF(0, 0, 50, 3));
    bar.setLayoutDirection(Qt::RightToLeft);
    EXPECT_EQ(bar.filledRect(), QRectF(150, 0, 50, 3));
}

TEST(ActivityIndicator, TurnsWhileAnimatingAndHidesWhenStopped)
{
    kit::ActivityIndicator spinner;
    EXPECT_EQ(spinner.sizeHint(), QSize(20, 20));
    EXPECT_EQ(kit::ActivityIndicator(kit::ActivityIndicator::Style::large).sizeHint(), QSize(37, 37));
    EXPECT_TRUE(spinner.hidesWhenStopped());
    EXPECT_TRUE(spinner.isHidden()) << "stopped at first";

    spinner.startAnimating();
    EXPECT_TRUE(spinner.isAnimating());
    EXPECT_FALSE(spinner.isHidden());
    // Waiting for the phase to change shows the animation is advancing.
    const int phase = spinner.phase();
    ASSERT_TRUE(testsupport::waitUntil([&] { return spinner.phase() != phase; }, 1s));

    spinner.stopAnimating();
    EXPECT_FALSE(spinner.isAnimating());
    EXPECT_TRUE(spinner.isHidden());
    const int stoppedAt = spinner.phase();
    // 300 ms with no change shows the animation has stopped.
    testsupport::spin(300ms);
    EXPECT_EQ(spinner.phase(), stoppedAt);

    // With hiding switched off, the stopped indicator shows again at once.
    spinner.setHidesWhenStopped(false);
    EXPECT_FALSE(spinner.isHidden());
    spinner.startAnimating();
    spinner.startAnimating(); // twice is once
    spinner.stopAnimating();
    EXPECT_FALSE(spinner.isAnimating());
    EXPECT_FALSE(spinner.isHidden());
}
