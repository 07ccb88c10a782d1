/*
 * Checks PointerTracker through a Probe widget that hands every event to its tracker and records
 * each PointerEvent the tracker reports, while a TouchDriver sends mouse and finger input to the
 * enclosing window. The fixture puts the 200 x 200 probe at (50, 50) inside a 300 x 300 Parent
 * that counts the mouse presses reaching it, so a sequence the probe declines shows up there. Each
 * test drives presses, moves and releases, then reads the recorded phases, tap counts, positions
 * and velocities. Table-driven tests advance the driver's clock a second between rows so an
 * earlier tap never counts toward the next one.
 */
#include "kit/PointerTracker.h"

#include "TouchDriver.h"

#include <QApplication>
#include <QMouseEvent>
#include <QTest>
#include <QTouchEvent>

#include <gtest/gtest.h>

#include <vector>

using namespace kit;
using namespace std::chrono_literals;
using kittest::TouchDriver;

namespace {

// The thresholds every test assumes: a move of more than 10 points from the press passes the slop,
// and a tap adds to the previous count only within 400 ms and within 5 points for a mouse or 10
// for a finger.
PointerRules testRules()
{
    PointerRules rules;
    rules.slop = 10;
    rules.multiTapInterval = 400ms;
    rules.mouseMultiTapDistance = 5;
    rules.touchMultiTapDistance = 10;
    return rules;
}

// A widget that feeds its events to a tracker and keeps the reports.
class Probe : public QWidget {
public:
    // The callback's return value is `takes`, so a test can make the probe decline a sequence by
    // clearing it before the press.
    explicit Probe(QWidget* parent)
        : QWidget(parent)
        , tracker([this](const PointerEvent& event) {
            reports.push_back(event);
            return takes;
        }, testRules())
    {
        // Without this attribute Qt delivers no touch events to the widget, and the finger tests
        // would reach it only as mouse events made from the touches.
        setAttribute(Qt::WA_AcceptTouchEvents);
    }

    // Indexes the names by each phase's integer value, so they follow PointerPhase's order; a
    // press, one move and a release give "began moved ended".
    QString phases() const
    {
        static const char* names[] = {"began", "moved", "ended", "cancelled"};
        QStringList out;
        for (const PointerEvent& report : reports)
            out << QString::fromLatin1(names[int(report.phase)]);
        return out.join(QLatin1Char(' '));
    }

    PointerTracker tracker;
    std::vector<PointerEvent> reports;
    bool takes = true;

protected:
    // An event the tracker handles is accepted and consumed here; anything else goes to
    // QWidget::event, where an unaccepted mouse press is passed on to the parent by Qt.
    bool event(QEvent* event) override
    {
        if (tracker.handle(event)) {
            event->accept();
            return true;
        }
        return QWidget::event(event);
    }
};

// Counts the mouse presses that reach it.
class Parent : public QWidget {
public:
    int presses = 0;

protected:
    // Accepting stops Qt from sending the press any further up.
    void mousePressEvent(QMouseEvent* event) override
    {
        ++presses;
        event->accept();
    }
};

class PointerTrackerTest : public ::testing::Test {
protected:
    PointerTrackerTest()
    {
        window.resize(300, 300);
        probe = new Probe(&window);
        // The 50-point offset here is what `at` adds to turn probe coordinates into window ones.
        probe->setGeometry(50, 50, 200, 200);
        window.show();
    }

    // A point of the probe in window coordinates.
    static QPointF at(qreal x, qreal y) { return QPointF(50 + x, 50 + y); }

    Parent window;
    Probe* probe = nullptr;
    TouchDriver touch{&window};
};

TEST_F(PointerTrackerTest, TheSlopTellsATapFromADrag)
{
    // "within the slop" moves (6, 8), exactly 10 points, equal to the slop, so it is still a tap;
    // "just past it" is 10.5 points away and reports a tap count of 0.
    const struct {
        const char* name;
        QPointF moved;
        bool pastSlop;
        int tapCount;
    } rows[] = {
        {"still", {0, 0}, false, 1},
        {"within the slop", {6, 8}, false, 1},
        {"just past it", {0, 10.5}, true, 0},
        {"far", {40, -30}, true, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        probe->reports.clear();
        touch.advance(1s); // no double taps between rows
        touch.press(at(100, 100));
        touch.move(at(100, 100) + row.moved);
        touch.release(at(100, 100) + row.moved);
        // ASSERT stops the row before reports[1] and reports[2] are read if fewer reports arrived.
        ASSERT_EQ(probe->phases(), "began moved ended");
        EXPECT_EQ(probe->reports[1].pastSlop, row.pastSlop) << "every move is reported, within the slop too";
        EXPECT_EQ(probe->reports[2].tapCount, row.tapCount);
        // Positions come in probe coordinates: at(100, 100) is window point (150, 150) and arrives
        // as (100, 100).
        EXPECT_EQ(probe->reports[2].position, QPointF(100, 100) + row.moved);
        EXPECT_EQ(probe->reports[2].startPosition, QPointF(100, 100));
        // press, move and release go in as mouse events, unlike fingerDown in the last test.
        EXPECT_FALSE(probe->reports[2].isTouch);
    }
}

TEST_F(PointerTrackerTest, QuickNearbyTapsCountUp)
{
    // "too far away" shifts 8 points, more than the 5-point mouse distance, so it starts a new
    // count at 1; "quick and close" shifts (2, 3), about 3.6 points.
    const struct {
        const char* name;
        std::chrono::milliseconds gap;
        QPointF shift;
        int secondCount;
    } rows[] = {
        {"quick and close", 150ms, {2, 3}, 2},
        {"at the interval's end", 400ms, {0, 0}, 2},
        {"too late", 450ms, {0, 0}, 1},
        {"too far away", 150ms, {8, 0}, 1},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        touch.advance(1s);
        touch.tap(at(20, 20));
        touch.advance(row.gap);
        // Clearing after the first tap leaves only the second tap's began and ended reports to
        // check.
        probe->reports.clear();
        touch.tap(at(20, 20) + row.shift);
        ASSERT_EQ(probe->phases(), "began ended");
        EXPECT_EQ(probe->reports[0].tapCount, row.secondCount) << "known at the press";
        EXPECT_EQ(probe->reports[1].tapCount, row.secondCount);
    }

    // A third quick tap makes three; a drag in between starts over.
    touch.advance(1s);
    touch.tap(at(20, 20));
    touch.tap(at(20, 20));
    touch.tap(at(20, 20));
    EXPECT_EQ(probe->reports.back().tapCount, 3);
    // The 40-point drag passes the slop, so its end reports 0 and breaks the run; the following
    // tap starts again at 1.
    touch.drag(at(20, 20), at(60, 20), 50ms);
    EXPECT_EQ(probe->reports.back().tapCount, 0);
    touch.tap(at(60, 20));
    EXPECT_EQ(probe->reports.back().tapCount, 1);
}

TEST_F(PointerTrackerTest, FingersThatComeAsMouseEventsTapWithTheFingersReach)
{
    // Qt makes mouse events from the touches a widget does not take; 8 points apart is too far
    // for a mouse double click but near enough for a finger.
    const QPointingDevice* touchscreen = QTest::createTouchDevice();
    // Coordinates are local to the probe, with the global point mapped from them; the same
    // timestamp on all four events puts the two taps zero milliseconds apart, so only their
    // distance can separate them.
    auto send = [&](QEvent::Type type, const QPointF& at, Qt::MouseButtons buttons) {
        QMouseEvent event(type, at, at, probe->mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier, touchscreen);
        event.setTimestamp(5000);
        QApplication::sendEvent(probe, &event);
    };
    send(QEvent::MouseButtonPress, QPointF(20, 20), Qt::LeftButton);
    send(QEvent::MouseButtonRelease, QPointF(20, 20), Qt::NoButton);
    send(QEvent::MouseButtonPress, QPointF(28, 20), Qt::LeftButton);
    send(QEvent::MouseButtonRelease, QPointF(28, 20), Qt::NoButton);
    ASSERT_EQ(probe->phases(), "began ended began ended");
    EXPECT_EQ(probe->reports.back().tapCount, 2);
    EXPECT_FALSE(probe->reports.back().isTouch) << "still mouse events";
}

TEST_F(PointerTrackerTest, InterruptionsCancelTheSequence)
{
    const struct {
        const char* name;
        std::function<void(Probe*)> interrupt;
    } rows[] = {
        {"hidden", [](Probe* p) { p->hide(); }},
        {"disabled", [](Probe* p) { p->setEnabled(false); }},
        {"touch cancel", [](Probe* p) {
             QTouchEvent cancel(QEvent::TouchCancel);
             QApplication::sendEvent(p, &cancel);
         }},
        {"by hand", [](Probe* p) { p->tracker.cancel(); }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Each row starts from a shown, enabled probe, since the previous row may have hidden or
        // disabled it.
        probe->show();
        probe->setEnabled(true);
        probe->reports.clear();
        touch.advance(1s);
        touch.press(at(30, 30));
        row.interrupt(probe);
        // After any of the interruptions the tracker has dropped the sequence, so the move and
        // release that follow produce no reports.
        EXPECT_FALSE(probe->tracker.isTracking());
        touch.move(at(35, 30));
        touch.release(at(35, 30));
        EXPECT_EQ(probe->phases(), "began cancelled") << "nothing after the cancel";
        EXPECT_EQ(probe->reports.back().tapCount, 0);

        // No clock advance comes before this tap, so it lands within the interval of the cancelled
        // press at the same point; a count of 1 shows the cancelled press was not counted.
        probe->show();
        probe->setEnabled(true);
        touch.tap(at(30, 30));
        EXPECT_EQ(probe->reports.back().tapCount, 1) << "a cancelled press is no tap to count on";
    }
}

TEST_F(PointerTrackerTest, ADeclinedSequenceGoesToTheParent)
{
    // The tracker still reports began, but the probe declines, so the press falls through to the
    // parent and nothing more of that sequence is reported.
    probe->takes = false;
    touch.press(at(10, 10));
    touch.move(at(40, 10));
    touch.release(at(40, 10));
    EXPECT_EQ(probe->phases(), "began");
    EXPECT_EQ(window.presses, 1);

    probe->takes = true;
    touch.tap(at(10, 10));
    // Taken this time, so the parent's count stays at 1.
    EXPECT_EQ(window.presses, 1);
    // Other buttons start nothing.
    QMouseEvent right(QEvent::MouseButtonPress, QPointF(10, 10), QPointF(60, 60), QPointF(60, 60), Qt::RightButton,
        Qt::RightButton, Qt::NoModifier);
    // Sent straight to the probe; the right button starts no sequence, so the press reaches the
    // parent and makes its count 2.
    QApplication::sendEvent(probe, &right);
    EXPECT_EQ(window.presses, 2);
}

TEST_F(PointerTrackerTest, VelocityFollowsTheLastMovesAndAStillPointerHasNone)
{
    // 100 points in 50 ms is 2000 points per second along x.
    touch.drag(at(0, 100), at(100, 100), 50ms);
    ASSERT_EQ(probe->reports.back().phase, PointerPhase::ended);
    EXPECT_NEAR(probe->reports.back().velocity.x(), 2000, 1e-9);
    EXPECT_EQ(probe->reports.back().velocity.y(), 0);

    // Only the last 100 ms count: slow first, then fast.
    probe->reports.clear();
    // The final false keeps the pointer down, as the separate release below shows; the first part
    // crawls 10 points in 500 ms, 20 points per second.
    touch.drag(at(0, 0), at(10, 0), 500ms, 5, false);
    touch.advance(50ms);
    touch.move(at(110, 0));
    touch.release(at(110, 0));
    // Expected about 100 / 0.05 = 2000 points per second, within 250, far from the 20 of the slow
    // part.
    EXPECT_NEAR(probe->reports.back().velocity.x(), 100 / 0.05, 250);

    // Held still before lifting: no velocity.
    touch.drag(at(0, 100), at(100, 100), 50ms, 5, false);
    // 200 ms held still is longer than the 100 ms that count, so no movement is left to measure.
    touch.advance(200ms);
    touch.release(at(100, 100));
    EXPECT_EQ(probe->reports.back().velocity, QPointF(0, 0));
}

TEST_F(PointerTrackerTest, FingersReportEveryPointAndEndWhenTheLastLifts)
{
    // fingerDown takes window coordinates: (100, 100) in the window is (50, 50) in the probe.
    touch.fingerDown(1, QPoint(100, 100));
    touch.fingerUp(1, QPoint(100, 100));
    ASSERT_EQ(probe->phases(), "began ended");
    EXPECT_TRUE(probe->reports[1].isTouch);
    EXPECT_EQ(probe->reports[1].tapCount, 1);

    probe->reports.clear();
    touch.fingerDown(1, QPoint(100, 100));
    // A second finger during the sequence reports a move carrying both points; window (200, 100)
    // is (150, 50) in the probe.
    touch.fingerDown(2, QPoint(200, 100));
    ASSERT_EQ(probe->phases(), "began moved");
    EXPECT_EQ(probe->reports[1].points.size(), 2);
    EXPECT_EQ(probe->reports[1].points[1].position, QPointF(150, 50));

    // The first finger lifts: the second takes over where it is, without a jump.
    touch.fingerUp(1, QPoint(100, 100));
    EXPECT_EQ(probe->reports.back().phase, PointerPhase::moved);
    EXPECT_EQ(probe->reports.back().points.size(), 1);
    touch.fingerMove(2, QPoint(210, 100));
    // Position now follows finger 2 alone: window (210, 100) gives (160, 50), and previousPosition
    // is that finger's last place, (150, 50), not finger 1's.
    EXPECT_EQ(probe->reports.back().position, QPointF(160, 50));
    EXPECT_EQ(probe->reports.back().previousPosition, QPointF(150, 50));
    touch.fingerUp(2, QPoint(210, 100));
    EXPECT_EQ(probe->reports.back().phase, PointerPhase::ended);
    EXPECT_EQ(probe->reports.back().tapCount, 0) << "two fingers make no tap";
    EXPECT_TRUE(probe->reports.back().points.isEmpty());
}

} // namespace
