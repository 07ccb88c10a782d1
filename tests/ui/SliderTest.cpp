/*
 * Drives ui::Slider with simulated touches and checks both the ranges it publishes and its
 * DrawView's bounds. The fixture's make() builds a fresh slider in a phone window and subscribes
 * before any drag, collecting every published ClosedRange. drag() presses on a thumb, moves by
 * each step in turn and lifts. The tests cover the initial layout, the year arithmetic of drags,
 * the 50-year gap between thumbs, touches that miss, the year bubbles, and random drags on narrow
 * or odd ranges whose results must never invert.
 */
#include "ui/Components/DrawView.h"
#include "ui/Components/Slider.h"

#include "TestSupport.h"
#include "TouchDriver.h"
#include "UiTestSupport.h"

#include "kit/BlurView.h"
#include "kit/ViewSupport.h"
#include "kit/GradientView.h"
#include "reactive/DisposeBag.h"

#include <QApplication>
#include <QRandomGenerator>
#include <QTouchEvent>

#include <gtest/gtest.h>

using kittest::TouchDriver;
using ui::ClosedRange;
using ui::DrawView;
using ui::Slider;

namespace {

class SliderTest : public ::testing::Test {
protected:
    // A slider `width` points wide and 64 high at (20, 600) of a phone window, watched.
    void make(qreal width, qint64 minimum = 1826, qint64 maximum = 2000)
    {
        // Cleared so the list starts with the new slider's first publication when make() runs
        // again within a test.
        published.clear();
        bag = std::make_unique<rx::DisposeBag>();
        slider = new Slider(minimum, maximum, window.get());
        slider->setGeometry(20, 600, int(width), 64);
        slider->show();
        kit::layoutIfNeeded(slider);
        // Subscribing delivers the current range at once, so `published` already holds {minimum,
        // maximum} after make().
        slider->range().subscribe([this](const ClosedRange& r) { published << r; }).disposed(*bag);
    }

    DrawView* draw() const { return slider->drawView(); }
    // A point of the slider's draw view in window coordinates.
    QPointF at(qreal x, qreal y) const { return TouchDriver::inWindow(draw(), QPointF(x, y)); }
    // The window point at the centre of the thumb that shows `year`.
    QPointF thumb(qint64 year) const { return at(draw()->position(year).x(), draw()->position(year).y()); }

    // Drags the thumb of `year` by each horizontal step in turn, then lifts the finger.
    void drag(qint64 year, const QList<qreal>& steps)
    {
        TouchDriver touch(window.get());
        QPointF point = thumb(year);
        touch.press(point);
        for (qreal step : steps) {
            // Steps add up: each move starts from where the finger last was, not from where it
            // pressed.
            point.rx() += step;
            touch.move(point);
        }
        touch.release(point);
    }

    std::unique_ptr<kit::Window> window = uitest::makeKeyWindow();
    Slider* slider = nullptr;
    QList<ClosedRange> published;
    std::unique_ptr<rx::DisposeBag> bag;
};

TEST_F(SliderTest, NewSliderPublishesItsWholeRangeAndPlacesItsParts)
{
    make(335);
    // A late subscriber also gets the current range straight away.
    EXPECT_EQ(published, QList<ClosedRange>({{1826, 2000}}));
    QList<ClosedRange> late;
    slider->range().subscribe([&](const ClosedRange& r) { late << r; }).disposed(*bag);
    EXPECT_EQ(late, QList<ClosedRange>({{1826, 2000}}));

    // 335 - 2 × 20 = 295, the scale line's width. The thumbs sit at its ends, at 20 and 20 + 295 =
    // 315, and at y 44.
    EXPECT_EQ(draw()->geometry(), QRect(0, 0, 335, 64));
    EXPECT_EQ(slider->backgroundView()->geometry(), QRect(0, 24, 335, 40));
    EXPECT_EQ(slider->scaleLine()->geometry(), QRect(20, 18, 295, 4));
    EXPECT_EQ(draw()->position(1826), QPointF(20, 44));
    EXPECT_EQ(draw()->position(2000), QPointF(315, 44));
    EXPECT_TRUE(slider->backgroundView()->clipsToBounds());
    EXPECT_EQ(slider->backgroundView()->cornerRadius(), 8);
    EXPECT_EQ(slider->scaleLine()->cornerRadius(), 2);
}

TEST_F(SliderTest, DragArithmetic)
{
    struct Case {
        const char* name;
        bool lower;
        QList<qreal> steps;
        ClosedRange expected;
    };
    // 335 points wide: scale 295, drag scale 255; 174 years.
    const Case cases[] = {
        {"one point", true, {1}, {1827, 2000}},
        {"0.4 point rounds to nothing", true, {0.4}, {1826, 2000}},
        {"ten points", true, {10}, {1833, 2000}},
        {"ten and ten from where the finger was", true, {10, 10}, {1840, 2000}},
        {"upper thumb down ten", false, {-10}, {1826, 1993}},
        {"half a point rounds away from zero", true, {0.5}, {1827, 2000}},
        {"towards the upper thumb stops 50 below it", true, {1000}, {1950, 2000}},
        {"upper thumb down stops 50 above the lower", false, {-1000}, {1826, 1876}},
        {"lower below the first year", true, {-100}, {1826, 2000}},
        {"upper past the last year", false, {100}, {1826, 2000}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        make(335);
        drag(c.lower ? 1826 : 2000, c.steps);
        // One entry comes from the subscription and one from each move, also when a move changes
        // nothing.
        ASSERT_EQ(published.size(), 1 + c.steps.size()); // every step publishes, also without change
        // Ten points gives 10 × 174 / 255 ≈ 6.8, rounded to 7, so 1826 + 7 = 1833. Two moves of
        // ten give 1840.
        EXPECT_EQ(published.last(), c.expected);
        EXPECT_EQ(draw()->leftBound(), c.expected.lowerBound);
        EXPECT_EQ(draw()->rightBound(), c.expected.upperBound);
        // Each case starts from a fresh slider at its full range; this one is removed first.
        delete slider;
    }
}

TEST_F(SliderTest, ThumbsKeepTheirGapWhileBothMove)
{
    make(335);
    // 1000 points pushes the lower thumb as far as it goes, 50 years below the upper one.
    drag(1826, {1000});  // lower to 1950
    drag(2000, {-1000}); // the upper thumb cannot come closer than 50 years
    EXPECT_EQ(published.last(), ClosedRange({1950, 2000}));
    // -50 points is about -34 years, so the lower bound drops to about 1916.
    drag(1950, {-50});   // lower back down
    drag(2000, {-1000}); // now the upper follows it to 50 above
    EXPECT_EQ(published.last().upperBound - published.last().lowerBound, 50);
}

TEST_F(SliderTest, TouchAwayFromTheThumbsIsDeclined)
{
    make(335);
    // The misses are: the middle of the scale, 34 above the lower thumb, 13 to its right, 13 below
    // it, and 14 above the upper thumb at (315, 44). Each is outside the 12-point square.
    const QList<QPointF> misses = {at(167, 44), at(20, 10), at(33, 44), at(20, 57), at(320, 30)};
    for (const QPointF& point : misses) {
        SCOPED_TRACE(testing::Message() << point.x() << "," << point.y());
        TouchDriver touch(window.get());
        touch.press(point);
        // A declined touch draws no bubble, and the moves that follow it change no bound.
        EXPECT_FALSE(draw()->shouldDrawLowerYear() || draw()->shouldDrawUpperYear());
        touch.move(point + QPointF(40, 0));
        touch.release(point + QPointF(40, 0));
    }
    // Only the range delivered on subscription.
    EXPECT_EQ(published.size(), 1);
    EXPECT_EQ(draw()->leftBound(), 1826);
    EXPECT_EQ(draw()->rightBound(), 2000);

    // The touch square reaches 12 points from the thumb's centre.
    TouchDriver touch(window.get());
    // 11.5 points from (20, 44) in both directions, just inside the square.
    touch.press(at(31.5, 55.5));
    EXPECT_TRUE(draw()->shouldDrawLowerYear());
    touch.release(at(31.5, 55.5));
}

TEST_F(SliderTest, BubbleShowsWhileDraggingAndLiftingPublishesNothing)
{
    make(335);
    TouchDriver touch(window.get());
    touch.press(thumb(1826));
    EXPECT_TRUE(draw()->shouldDrawLowerYear());
    EXPECT_FALSE(draw()->shouldDrawUpperYear());
    touch.move(thumb(1826) + QPointF(30, 0));
    const qsizetype count = published.size();
    // Lifting the finger hides the bubble but publishes nothing new.
    touch.release(thumb(1826) + QPointF(30, 0));
    EXPECT_FALSE(draw()->shouldDrawLowerYear());
    EXPECT_EQ(published.size(), count);
    QList<ClosedRange> current;
    // A new subscriber gets only the last range the drag published.
    slider->range().subscribe([&](const ClosedRange& r) { current << r; }).disposed(*bag);
    EXPECT_EQ(current, QList<ClosedRange>({published.last()}));

    // A cancelled touch also hides the bubble without publishing.
    touch.press(thumb(2000));
    EXPECT_TRUE(draw()->shouldDrawUpperYear());
    // Sent straight to the draw view, bypassing TouchDriver.
    QTouchEvent cancel(QEvent::TouchCancel);
    QApplication::sendEvent(draw(), &cancel);
    EXPECT_FALSE(draw()->shouldDrawUpperYear());
    EXPECT_EQ(published.size(), count);
}

TEST_F(SliderTest, BubblesStayInsideTheViewAndFloatAboveTheirThumb)
{
    // 120 wide leaves an 80-point scale, with thumbs at 20 and 100.
    make(120); // thumbs at 20 and 100: both bubbles would overhang
    const QRectF left = draw()->bubbleRect(1826);
    const QRectF right = draw()->bubbleRect(2000);
    // Near the edges the bubbles are pushed back inside the view.
    EXPECT_EQ(left.left(), 0);
    EXPECT_EQ(right.right(), 120);
    EXPECT_GT(left.width(), 30);
    // A bubble's centre is 28 points above its thumb's centre.
    EXPECT_DOUBLE_EQ(left.center().y(), draw()->position(1826).y() - 28);
    make(335);
    const QRectF middle = draw()->bubbleRect(1913);
    // Where there is room, the bubble is centred over its thumb.
    EXPECT_DOUBLE_EQ(middle.center().x(), draw()->position(1913).x());
}

TEST_F(SliderTest, NarrowSlidersAndRangesNeverInvertTheRange)
{
    struct Case {
        qreal width;
        qint64 minimum, maximum;
    };
    // Widths around and below 80 points including 0, ranges shorter than 50 years, a single year,
    // a minimum above the maximum, and the whole qint64 span.
    const Case cases[] = {{60, 1826, 2000}, {80, 1826, 2000}, {81, 1826, 2000}, {335, 1990, 2000},
                          {335, 2000, 2000}, {335, 2000, 1990}, {0, 1826, 2000}, {335, 0, 49},
                          {335, std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::max()}};
    // The fixed seed gives the same drags on every run.
    QRandomGenerator random(7);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " wide, " << c.minimum << "..." << c.maximum);
        make(c.width, c.minimum, c.maximum);
        for (int round = 0; round < 20; ++round) {
            const bool lower = random.bounded(2) == 0;
            // Two steps of up to ±200 points and a last one under 2 points, starting from
            // whichever thumb is chosen at its current bound.
            drag(lower ? draw()->leftBound() : draw()->rightBound(),
                 {random.bounded(400.0) - 200, random.bounded(400.0) - 200, random.bounded(2.0)});
        }
        for (const ClosedRange& r : std::as_const(published)) {
            EXPECT_LE(r.lowerBound, r.upperBound);
            // Checked against the smaller and larger ends because the minimum may exceed the
            // maximum.
            EXPECT_GE(r.lowerBound, qMin(c.minimum, c.maximum));
            EXPECT_LE(r.upperBound, qMax(c.minimum, c.maximum));
        }
        delete slider;
    }
}

} // namespace
