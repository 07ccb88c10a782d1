/*
 * Tests Control's tracking callbacks and TapGestureRecognizer, using a Recorder control that logs
 * each begin, continue, end and cancel call. The fixture places a 100 × 40 Recorder at (100, 100)
 * in a shown window, so a window x minus 100 gives the control-local x. Input comes from
 * TouchDriver, by mouse or finger, or from QTest touch events. The tests check the call log, the
 * touchUpInside and touchUpOutside signals, and the taps and counts the recognizer reports,
 * including when it takes presses that land on an active subview.
 */
#include "kit/Control.h"
#include "kit/Label.h"
#include "kit/TapGestureRecognizer.h"
#include "kit/View.h"

#include "TestSupport.h"
#include "TouchDriver.h"

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using namespace kit;
using kittest::TouchDriver;

namespace {

// Records the tracking calls; takes touches that begin in its left half.
class Recorder : public Control {
public:
    using Control::Control;
    // One entry per callback, with x values in control-local coordinates.
    QStringList calls;

protected:
    bool beginTracking(const Touch& t) override
    {
        calls << QStringLiteral("begin %1").arg(t.location.x());
        // For the 100-wide fixture control, only touches starting below local x 50 are accepted.
        return t.location.x() < width() / 2.0;
    }
    bool continueTracking(const Touch& t) override
    {
        calls << QStringLiteral("continue %1 from %2").arg(t.location.x()).arg(t.previousLocation.x());
        // Returns true every time, so tracking ends only on release or cancel.
        return true;
    }
    void endTracking(const Touch& t) override { calls << QStringLiteral("end %1").arg(t.location.x()); }
    void cancelTracking() override { calls << QStringLiteral("cancel"); }
};

class ControlTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        window.resize(300, 300);
        control = new Recorder(&window);
        control->setGeometry(100, 100, 100, 40);
        window.show();
    }

    View window;
    Recorder* control = nullptr;
};

TEST_F(ControlTest, TracksATouchFromBeginThroughMovesToEnd)
{
    QSignalSpy upInside(control, &Control::touchUpInside);
    TouchDriver touch(&window);
    touch.press(QPointF(110, 120));
    touch.move(QPointF(112.5, 121));
    touch.move(QPointF(130, 121));
    touch.release(QPointF(131, 121));
    // Press 110 becomes local 10, and each continue also reports the previous local x.
    EXPECT_EQ(control->calls, QStringList({"begin 10", "continue 12.5 from 10", "continue 30 from 12.5", "end 31"}));
    EXPECT_EQ(upInside.count(), 1);
    EXPECT_FALSE(control->isTracking());
}

TEST_F(ControlTest, DeclinedTouchIsNotTrackedButStillTheControls)
{
    QSignalSpy upInside(control, &Control::touchUpInside);
    QSignalSpy upOutside(control, &Control::touchUpOutside);
    TouchDriver touch(&window);
    touch.press(QPointF(180, 120)); // right half: declined
    touch.move(QPointF(150, 120));
    touch.release(QPointF(250, 120)); // lifted outside
    // A declined touch gets no continue or end calls, yet the lift outside still fires
    // touchUpOutside for the control.
    EXPECT_EQ(control->calls, QStringList({"begin 80"}));
    EXPECT_EQ(upInside.count(), 0);
    EXPECT_EQ(upOutside.count(), 1);
}

TEST_F(ControlTest, InterruptionsCancelTheTracking)
{
    TouchDriver touch(&window);
    touch.press(QPointF(110, 120));
    // Hiding the control while it is pressed cancels the tracking at once.
    control->hide();
    EXPECT_EQ(control->calls, QStringList({"begin 10", "cancel"}));
    touch.release(QPointF(110, 120));
    EXPECT_EQ(control->calls.size(), 2); // nothing after the cancel

    control->show();
    control->calls.clear();
    touch.press(QPointF(110, 120));
    // Disabling it mid-press cancels the same way.
    control->setEnabled(false);
    EXPECT_EQ(control->calls, QStringList({"begin 10", "cancel"}));
}

TEST_F(ControlTest, TouchScreenEventsTrackLikeTheMouse)
{
    QPointingDevice* device = QTest::createTouchDevice();
    // Touch-screen points follow the same window-to-local mapping as mouse points: 110 becomes 10.
    QTest::touchEvent(&window, device).press(0, QPoint(110, 120));
    QTest::touchEvent(&window, device).move(0, QPoint(120, 120));
    QTest::touchEvent(&window, device).release(0, QPoint(120, 120));
    EXPECT_EQ(control->calls, QStringList({"begin 10", "continue 20 from 10", "end 20"}));
}

TEST(TapGestureRecognizerTest, RecognisesTapsOnItsViewAndItsPassiveSubviews)
{
    View window;
    window.resize(200, 200);
    auto* view = new View(&window);
    view->setGeometry(50, 50, 100, 100);
    auto* label = new Label(QStringLiteral("text"), view); // takes no touches itself
    label->setGeometry(10, 10, 50, 20);
    auto* passive = new View(view); // takes touches but ignores them
    passive->setGeometry(10, 60, 50, 20);
    window.show();

    QList<QPointF> taps;
    // location() is in the attached view's coordinates: a tap at window (60, 140) on the view at
    // (50, 50) reports (10, 90).
    TapGestureRecognizer recognizer([&](TapGestureRecognizer& r) { taps << r.location(); });
    recognizer.attach(view);
    EXPECT_EQ(recognizer.view(), view);

    TouchDriver touch(&window);
    touch.tap(QPointF(60, 140));
    touch.tap(QPointF(70, 65));  // on the label
    touch.tap(QPointF(70, 115)); // on the passive subview
    touch.press(QPointF(60, 60)); // moved too far: no tap
    touch.move(QPointF(80, 60));
    touch.release(QPointF(80, 60));
    touch.tap(QPointF(10, 10)); // outside the view
    // Taps on the label and on the passive subview count, while the moved press and the tap
    // outside the view do not.
    EXPECT_EQ(taps, QList<QPointF>({QPointF(10, 90), QPointF(20, 15), QPointF(20, 65)}));
    // Given a view, location maps the last tap into that view's coordinates, here back to the
    // window point.
    EXPECT_EQ(recognizer.location(&window), QPointF(70, 115));

    recognizer.detach();
    touch.tap(QPointF(60, 140));
    // After detach no taps reach the callback, and view() returns null.
    EXPECT_EQ(taps.size(), 3);
    EXPECT_EQ(recognizer.view(), nullptr);
}

TEST(TapGestureRecognizerTest, CountsQuickTapsAndTakesNoTapFromACutShortPress)
{
    View window;
    window.resize(200, 200);
    auto* view = new View(&window);
    view->setGeometry(0, 0, 200, 200);
    window.show();

    QList<int> counts;
    TapGestureRecognizer recognizer([&](TapGestureRecognizer& r) { counts << r.tapCount(); });
    recognizer.attach(view);
    PointerRules rules;
    // With a 300 ms interval, the tap 100 ms later counts as 2, and the one 400 ms after that
    // starts over at 1.
    rules.multiTapInterval = std::chrono::milliseconds(300);
    recognizer.setRules(rules);

    TouchDriver touch(&window);
    touch.tap(QPointF(50, 50));
    touch.advance(std::chrono::milliseconds(100));
    touch.tap(QPointF(51, 50));
    touch.advance(std::chrono::milliseconds(400));
    touch.tap(QPointF(51, 50));
    EXPECT_EQ(counts, QList<int>({1, 2, 1}));

    // Hidden while pressed: the sequence is cancelled, and the release is no tap.
    touch.advance(std::chrono::seconds(1));
    touch.press(QPointF(50, 50));
    view->hide();
    view->show();
    touch.release(QPointF(50, 50));
    EXPECT_EQ(counts.size(), 3);
}

TEST(TapGestureRecognizerTest, RecognisesTapsOverActiveSubviewsWhenAsked)
{
    View window;
    window.resize(300, 300);
    auto* view = new View(&window);
    view->setGeometry(0, 0, 300, 300);
    auto* control = new Recorder(view); // takes the presses that begin in its left half
    control->setGeometry(100, 100, 100, 100);
    window.show();

    QList<QPointF> taps;
    TapGestureRecognizer recognizer([&](TapGestureRecognizer& r) { taps << r.location(); });
    recognizer.attach(view);
    TouchDriver touch(&window);
    auto fingerTap = [&](const QPoint& at) {
        touch.fingerDown(1, at);
        touch.fingerUp(1, at);
    };

    // Local x 20 is in the control's left half, so the control takes the press and the recognizer
    // sees no tap.
    touch.tap(QPointF(120, 150));
    EXPECT_TRUE(taps.isEmpty()) << "the control's press is not the view's by default";

    recognizer.setRecognizesOverActiveSubviews(true);
    EXPECT_TRUE(recognizer.recognizesOverActiveSubviews());
    struct Row {
        const char* name;
        std::function<void()> input;
        QList<QPointF> taps;
    };
    // Even with the option on, a drag or a touch with two fingers gives no tap.
    const Row rows[] = {
        {"mouse on the control", [&] { touch.tap(QPointF(120, 150)); }, {QPointF(120, 150)}},
        {"finger on the control", [&] { fingerTap(QPoint(130, 140)); }, {QPointF(130, 140)}},
        {"mouse where the control declines", [&] { touch.tap(QPointF(180, 150)); }, {QPointF(180, 150)}},
        {"finger beside the control", [&] { fingerTap(QPoint(20, 20)); }, {QPointF(20, 20)}},
        {"drag on the control", [&] { touch.drag(QPointF(120, 150), QPointF(160, 150), std::chrono::milliseconds(100)); }, {}},
        {"two fingers on the control",
         [&] {
             touch.fingerDown(1, QPoint(120, 120));
             touch.fingerDown(2, QPoint(130, 180));
             touch.fingerUp(2, QPoint(130, 180));
             touch.fingerUp(1, QPoint(120, 120));
         },
         {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        taps.clear();
        // Cleared for each row so the check below sees only this row's calls.
        control->calls.clear();
        touch.advance(std::chrono::seconds(1));
        row.input();
        EXPECT_EQ(taps, row.taps);
        // Rows named "… on the control" must still reach the control, so its log must not be
        // empty.
        if (QString::fromLatin1(row.name).endsWith(QLatin1String("on the control"))) {
            EXPECT_FALSE(control->calls.isEmpty()) << "the control no longer gets its press";
        }
    }

    // With the option off again, a press the control takes produces no tap once more.
    recognizer.setRecognizesOverActiveSubviews(false);
    taps.clear();
    touch.advance(std::chrono::seconds(1));
    touch.tap(QPointF(120, 150));
    EXPECT_TRUE(taps.isEmpty());
}

} // namespace
