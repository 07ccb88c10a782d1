/*
 * Tests ScrollView through a ListView subclass in a 300 x 300 window, the fixture itself acting as
 * delegate and logging each callback as a word in `events` while counting scrolls. Dragging goes
 * through TouchDriver; tests then read the content offset, dragging and decelerating states,
 * indicator geometry and the rects seen by the layout hook. Deceleration is also tested on its
 * own: duration, stopping speed and distance of a glide.
 */
#include "kit/Deceleration.h"
#include "kit/ScrollView.h"
#include "kit/ScrollViewDelegate.h"
#include "kit/View.h"

#include "TestSupport.h"
#include "TouchDriver.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace kit;
using namespace std::chrono_literals;
using kittest::TouchDriver;

namespace {

// Keeps what the place-only-what-is-visible hook saw.
class ListView : public ScrollView {
public:
    using ScrollView::ScrollView;
    QList<QRectF> seen;

protected:
    // Records the visible rect each time the hook runs.
    void layoutVisibleContent() override { seen << visibleRect(); }
};

// A 200 x 100 scroll view over 1000 x 500 points of content, gliding fast, in a 300 x 300 window.
class ScrollViewTest : public ::testing::Test, public ScrollViewDelegate {
protected:
    ScrollViewTest()
    {
        window.resize(300, 300);
        scroll = new ListView(&window);
        scroll->setGeometry(0, 0, 200, 100);
        scroll->setContentSize(QSizeF(1000, 500));
        // The fast rate keeps glides short, so waits for their end stay short.
        scroll->setDecelerationRate(Deceleration::fastRate);
        scroll->setDelegate(this);
        window.show();
    }
    // Members go in reverse order, so `events` is destroyed before the window deletes the scroll
    // view; clearing the delegate first keeps any late callback off the fixture.
    ~ScrollViewTest() override { scroll->setDelegate(nullptr); }

    void scrollViewDidScroll(ScrollView*) override { ++scrolls; }
    void scrollViewWillBeginDragging(ScrollView*) override { events << "drag"; }
    void scrollViewDidEndDragging(ScrollView*, bool willDecelerate) override
    {
        events << (willDecelerate ? "lift, glide" : "lift");
    }
    void scrollViewDidEndDecelerating(ScrollView*) override { events << "stopped"; }
    void scrollViewDidEndScrollingAnimation(ScrollView*) override { events << "arrived"; }

    // Null if no child has that object name.
    QWidget* indicator(const char* name) const { return scroll->findChild<QWidget*>(QLatin1String(name)); }

    View window;
    ListView* scroll = nullptr;
    TouchDriver touch{&window};
    QStringList events;
    int scrolls = 0;
};

TEST_F(ScrollViewTest, TheOffsetStaysWithinTheContentAndItsInset)
{
    // Highest offset = content + right/bottom inset − bounds: 1000 + 30 − 200 = 830 and 500 + 40 −
    // 100 = 440; lowest is minus the left and top inset. When content and insets are smaller than
    // the bounds, the highest equals the lowest.
    const struct {
        const char* name;
        QMarginsF inset;
        QSizeF content;
        QPointF lowest;
        QPointF highest;
    } rows[] = {
        {"no inset", {}, {1000, 500}, {0, 0}, {800, 400}},
        {"inset", {10, 20, 30, 40}, {1000, 500}, {-10, -20}, {830, 440}},
        {"content smaller than the bounds", {5, 5, 5, 5}, {100, 50}, {-5, -5}, {-5, -5}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        scroll->setContentInset(row.inset);
        scroll->setContentSize(row.content);
        EXPECT_EQ(scroll->minimumContentOffset(), row.lowest);
        EXPECT_EQ(scroll->maximumContentOffset(), row.highest);
        scroll->setContentOffset(QPointF(-1000, -1000));
        EXPECT_EQ(scroll->contentOffset(), row.lowest);
        scroll->setContentOffset(QPointF(5000, 5000));
        EXPECT_EQ(scroll->contentOffset(), row.highest);
        // The content view sits at minus the offset, so the offset is the content point shown at
        // the top left.
        EXPECT_EQ(scroll->contentView()->pos(), (-row.highest).toPoint());
    }
}

TEST_F(ScrollViewTest, ADragMovesTheContentOncePastTheSlopAndKeepsItUnderThePointer)
{
    touch.press(QPointF(100, 50));
    touch.move(QPointF(104, 50));
    EXPECT_EQ(scroll->contentOffset(), QPointF(0, 0)) << "within the slop";
    EXPECT_FALSE(scroll->isDragging());
    EXPECT_EQ(scrolls, 0);

    // The offset is the press minus the pointer: 100 − 70 = 30.
    touch.move(QPointF(70, 50));
    EXPECT_TRUE(scroll->isDragging());
    EXPECT_EQ(scroll->contentOffset(), QPointF(30, 0)) << "the content point pressed is under the pointer";
    touch.move(QPointF(60, 40));
    // (100 − 60, 50 − 40) = (40, 10).
    EXPECT_EQ(scroll->contentOffset(), QPointF(40, 10));
    EXPECT_EQ(scroll->contentView()->pos(), QPoint(-40, -10));
    touch.release(QPointF(60, 40));
    EXPECT_EQ(events, QStringList({"drag", "lift"})) << "no glide from a pointer that did not move in time";
    EXPECT_FALSE(scroll->isDragging());
    EXPECT_FALSE(scroll->isDecelerating());

    // One finger drags the same way.
    touch.fingerDown(1, QPoint(100, 50));
    // A move of about 3.6 points stays within the slop, so the offset is unchanged.
    touch.fingerMove(1, QPoint(103, 48));
    EXPECT_EQ(scroll->contentOffset(), QPointF(40, 10));
    // 50 points left of the press adds 50: 40 + 50 = 90.
    touch.fingerMove(1, QPoint(50, 50));
    EXPECT_EQ(scroll->contentOffset(), QPointF(90, 10));
    touch.fingerUp(1, QPoint(50, 50));
    // Waits out any glide so the test ends with nothing moving.
    ASSERT_TRUE(testsupport::waitUntil([&] { return !scroll->isDecelerating(); }));
}

TEST_F(ScrollViewTest, AFlickGlidesToAStopThatANewTouchOrAnEdgeComesFirst)
{
    // 100 points in 50 ms: 2000 points per second.
    touch.drag(QPointF(150, 50), QPointF(50, 50), 50ms);
    // The glide starts only after the lift, so at this point the offset is just the 100-point
    // drag.
    EXPECT_EQ(scroll->contentOffset(), QPointF(100, 0));
    EXPECT_TRUE(scroll->isDecelerating());
    EXPECT_EQ(events, QStringList({"drag", "lift, glide"}));
    ASSERT_TRUE(testsupport::waitUntil([&] { return events.size() == 3; }));
    EXPECT_EQ(events.last(), "stopped");
    // The expected stop comes from the same Deceleration model: 2000 points per second at the fast
    // rate.
    const Deceleration glide(QPointF(2000, 0), Deceleration::fastRate);
    EXPECT_NEAR(scroll->contentOffset().x(), 100 + glide.distance(glide.duration()).x(), 0.5);
    EXPECT_EQ(scroll->contentOffset().y(), 0);

    // Gliding into the edge stops there.
    events.clear();
    scroll->setContentOffset(QPointF(700, 0));
    touch.drag(QPointF(150, 50), QPointF(50, 50), 50ms);
    ASSERT_TRUE(testsupport::waitUntil([&] { return events.contains("stopped"); }));
    // Dragging 100 from 700 reaches the highest offset, 800, and the glide cannot pass it.
    EXPECT_EQ(scroll->contentOffset(), QPointF(800, 0));

    // A press stops a glide where it is, with no report of its end (a long glide, so it is
    // surely still under way).
    events.clear();
    // The normal rate gives a longer glide, still running after the 40 ms below.
    scroll->setDecelerationRate(Deceleration::normalRate);
    scroll->setContentOffset(QPointF(0, 0));
    touch.drag(QPointF(150, 50), QPointF(50, 50), 50ms);
    testsupport::spin(40ms);
    touch.press(QPointF(100, 50));
    EXPECT_FALSE(scroll->isDecelerating());
    const QPointF held = scroll->contentOffset();
    // While the press holds it, the content stays where the glide stopped.
    testsupport::spin(100ms);
    touch.release(QPointF(100, 50));
    EXPECT_EQ(scroll->contentOffset(), held);
    EXPECT_EQ(events, QStringList({"drag", "lift, glide"}));
}

TEST_F(ScrollViewTest, PagingSettlesOnAPageAndAFlickMovesOnePage)
{
    scroll->setPagingEnabled(true);
    // Pages are the 200-point bounds width. A slow drag moves on only past half a page (60 goes
    // back, 120 goes on); a flick moves one page in its direction, never beyond the last page at
    // 800.
    const struct {
        const char* name;
        qreal startX;
        qreal dragX; // leftwards
        std::chrono::milliseconds duration;
        qreal expectedX;
    } rows[] = {
        {"a slow short drag goes back", 0, 60, 600ms, 0},
        {"a slow drag past half a page goes on", 0, 120, 600ms, 200},
        {"a short flick goes on", 0, 40, 20ms, 200},
        {"a flick back", 400, -40, 20ms, 200},
        {"one page per flick", 200, 250, 20ms, 400},
        {"never past the last page", 800, 60, 20ms, 800},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        scroll->setContentOffset(QPointF(row.startX, 0));
        events.clear();
        // Keeps each row's drag well apart in time from the previous row's.
        touch.advance(1s);
        touch.drag(QPointF(180, 50), QPointF(180 - row.dragX, 50), row.duration);
        ASSERT_TRUE(testsupport::waitUntil([&] { return !scroll->isDecelerating(); }));
        EXPECT_EQ(scroll->contentOffset(), QPointF(row.expectedX, 0));
        EXPECT_EQ(events.first(), "drag");
    }

    // Settling onto a page counts as the glide after the drag.
    scroll->setContentOffset(QPointF(0, 0));
    events.clear();
    touch.drag(QPointF(180, 50), QPointF(120, 50), 600ms);
    ASSERT_TRUE(testsupport::waitUntil([&] { return !scroll->isDecelerating(); }));
    // Settling reports the lift as followed by a glide, and "stopped" once on the page.
    EXPECT_EQ(events, QStringList({"drag", "lift, glide", "stopped"}));
}

TEST_F(ScrollViewTest, ScrollingToARectangleMovesAsLittleAsNeeded)
{
    // Minimal moves: to show (300, 150, 50, 50) the offset becomes 350 − 200 = 150 and 200 − 100 =
    // 100. With a top inset of 20, a rect at y = 90 needs an offset of 90 − 20 = 70.
    const struct {
        const char* name;
        QMarginsF inset;
        QPointF start;
        QRectF rect;
        QPointF expected;
    } rows[] = {
        {"already visible", {}, {100, 100}, {120, 120, 50, 50}, {100, 100}},
        {"beyond the right and bottom edges", {}, {0, 0}, {300, 150, 50, 50}, {150, 100}},
        {"before the left and top edges", {}, {400, 300}, {100, 50, 20, 20}, {100, 50}},
        {"larger than the bounds: its corner", {}, {0, 0}, {300, 200, 400, 300}, {300, 200}},
        {"past the content's end: clamped", {}, {0, 0}, {950, 480, 100, 100}, {800, 400}},
        {"under the top inset", {0, 20, 0, 0}, {0, 100}, {0, 90, 10, 10}, {0, 70}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        scroll->setContentInset(row.inset);
        scroll->setContentOffset(row.start);
        scroll->scrollRectToVisible(row.rect, false);
        EXPECT_EQ(scroll->contentOffset(), row.expected);
    }

    // Animated: it takes its time and says when it is there.
    scroll->setContentInset({});
    scroll->setContentOffset(QPointF(0, 0));
    events.clear();
    // Right edge 700 − 200 = 500, bottom 350 − 100 = 250.
    scroll->scrollRectToVisible(QRectF(600, 300, 100, 50), true);
    EXPECT_TRUE(scroll->isScrollAnimating());
    EXPECT_EQ(scroll->contentOffset(), QPointF(0, 0)) << "not at once";
    ASSERT_TRUE(testsupport::waitUntil([&] { return events == QStringList({"arrived"}); }));
    EXPECT_EQ(scroll->contentOffset(), QPointF(500, 250));
    EXPECT_FALSE(scroll->isScrollAnimating());
}

TEST_F(ScrollViewTest, IndicatorsShowWhileTheContentMovesAndCanBeSwitchedOff)
{
    QWidget* vertical = indicator("verticalScrollIndicator");
    QWidget* horizontal = indicator("horizontalScrollIndicator");
    ASSERT_TRUE(vertical && horizontal);
    EXPECT_FALSE(vertical->isVisible());
    EXPECT_FALSE(horizontal->isVisible());

    touch.press(QPointF(150, 50));
    touch.move(QPointF(50, 50)); // 100 of 800 points to the right
    EXPECT_TRUE(vertical->isVisible());
    EXPECT_TRUE(horizontal->isVisible());
    // Along the right edge, at the top, as long as the shortest indicator (100 of 500 would be 19 points).
    EXPECT_EQ(vertical->geometry(), QRect(195, 2, 3, 36));
    // 196 points of track, 200 of 1000 shown: 39 points long, an eighth of the rest of the way.
    EXPECT_EQ(horizontal->geometry(), QRectF(2 + (196 - 39.2) / 8, 95, 39.2, 3).toRect());
    // The indicators fade a while after the lift; the wait allows 2 s.
    touch.release(QPointF(50, 50));
    EXPECT_TRUE(horizontal->isVisible()) << "a short while after the content stopped";
    ASSERT_TRUE(testsupport::waitUntil([&] { return !horizontal->isVisible() && !vertical->isVisible(); }, 2s));

    // Switched off, or with nothing to scroll on its axis: never.
    scroll->setShowsVerticalScrollIndicator(false);
    // A 0 ms drag left down, moving on both axes, with the vertical indicator switched off.
    touch.drag(QPointF(150, 50), QPointF(50, 20), 0ms, 5, false);
    EXPECT_FALSE(vertical->isVisible());
    EXPECT_TRUE(horizontal->isVisible());
    touch.release(QPointF(50, 20));
    scroll->setShowsVerticalScrollIndicator(true);
    // Content as tall as the 100-point bounds leaves nothing to scroll vertically.
    scroll->setContentSize(QSizeF(1000, 100));
    touch.drag(QPointF(150, 50), QPointF(50, 20), 0ms, 5, false);
    EXPECT_FALSE(vertical->isVisible());
    touch.release(QPointF(50, 20));
}

TEST_F(ScrollViewTest, TheLayoutHookSeesTheVisibleRectAfterEveryChange)
{
    scroll->seen.clear();
    // Offset (300, 40) with 200 x 100 bounds.
    scroll->setContentOffset(QPointF(300, 40));
    EXPECT_EQ(scroll->seen.last(), QRectF(300, 40, 200, 100));
    scroll->resize(250, 120);
    EXPECT_EQ(scroll->seen.last(), QRectF(300, 40, 250, 120));
    // A 20-point drag left adds 20 to x.
    touch.drag(QPointF(150, 50), QPointF(130, 50), 0ms);
    EXPECT_EQ(scroll->seen.last(), QRectF(320, 40, 250, 120));
    // 400 wide with 250-point bounds allows at most 150, so the offset comes back from 320 to 150.
    scroll->setContentSize(QSizeF(400, 500)); // the offset comes back with the content
    EXPECT_EQ(scroll->seen.last(), QRectF(150, 40, 250, 120));
}

TEST(DecelerationTest, AGlideSlowsByItsRateAndStops)
{
    const struct {
        const char* name;
        QPointF velocity;
        qreal rate;
    } rows[] = {
        {"normal", {1500, -800}, Deceleration::normalRate},
        {"fast", {3000, 0}, Deceleration::fastRate},
        {"slow start", {30, 0}, Deceleration::normalRate},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const Deceleration glide(row.velocity, row.rate);
        ASSERT_GT(glide.duration(), 0ms);
        // One millisecond before the end the speed is about the stopping speed; at the end it is
        // zero.
        const QPointF end = glide.velocity(glide.duration() - 1ms);
        EXPECT_NEAR(std::hypot(end.x(), end.y()), Deceleration::stopSpeed, 0.5) << "stops at the stopping speed";
        EXPECT_EQ(glide.velocity(glide.duration()), QPointF(0, 0));
        // Never farther than the whole glide v / −ln(rate); always on the way there.
        const QPointF whole = glide.distance(glide.duration());
        // The bound takes the velocity in points per millisecond, hence the division by 1000.
        const QPointF limit = row.velocity / 1000.0 / -std::log(row.rate);
        EXPECT_LE(std::abs(whole.x()), std::abs(limit.x()) + 1e-9);
        EXPECT_GT(std::abs(whole.x()), 0.9 * std::abs(limit.x()) - 30);
        // Past its duration the distance no longer grows.
        EXPECT_EQ(glide.distance(glide.duration() + 1s), whole);
        const QPointF half = glide.distance(glide.duration() / 2);
        EXPECT_GT(std::abs(half.x()), std::abs(whole.x()) / 2) << "faster at first";
    }

    EXPECT_EQ(Deceleration(QPointF(10, 0), Deceleration::normalRate).duration(), 0ms) << "too slow to glide";
    // A NaN velocity likewise gives a zero duration.
    EXPECT_EQ(Deceleration(QPointF(qQNaN(), 0), Deceleration::normalRate).duration(), 0ms);
}

} // namespace
