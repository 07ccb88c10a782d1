/*
 * Drives ui::Alert banners into a key window and into plain host views, checking their styling,
 * placement, timing and stacking. It also covers missing hosts, anchors that were deleted and
 * durations that make no sense. Each test gets a fresh key window with a full-size child view as
 * the screen host, and finds banners afterwards through uitest::banners. Banners given a host are
 * laid out at once, while those sent to the key window (host nullptr) are laid out on a posted
 * turn, so those tests call settle before checking geometry. Lifetimes are watched through
 * QPointer because a banner is gone once its time is up.
 */
#include "ui/Components/Alert.h"

#include "TestSupport.h"
#include "UiTestSupport.h"
#include "WrongThreadCall.h"

#include "kit/Anchors.h"
#include "kit/ImageView.h"
#include "kit/Label.h"
#include "kit/StackView.h"
#include "kit/ViewSupport.h"
#include "ui/Colors.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace std::chrono_literals;
using ui::Alert;
using ui::AlertView;
using uitest::banners;
using uitest::shownOpacity;

namespace {

class AlertTest : public ::testing::Test {
protected:
    // Fills the window with the screen view and lays it out immediately, so banners placed in it
    // see its final size from the first call.
    void SetUp() override
    {
        screen = new kit::View(window.get());
        kit::place(screen).edges(window.get());
        kit::layoutIfNeeded(window.get());
    }

    // Waits for the posted layout of a window-hosted banner.
    void settle() { testsupport::spin(30ms); }

    // The window owns screen as a Qt child, so screen stays a raw pointer and goes when the window
    // goes.
    std::unique_ptr<kit::Window> window = uitest::makeKeyWindow();
    kit::View* screen = nullptr;
};

using AlertDeathTest = AlertTest;

TEST_F(AlertTest, BannersWearTheirStyle)
{
    // The last argument is the display time in seconds, as the schedule test's arithmetic shows.
    // The fourth is the accessibility identifier, or nullopt for none.
    Alert::showFailure(QStringLiteral("Something failed"), Alert::Position::top(), screen, QStringLiteral("failure"), 1);
    Alert::showSuccess(QStringLiteral("Saved"), Alert::Position::top(), screen, std::nullopt, 1);
    // Banners come back in the order they were shown, so index 0 is the failure.
    const QList<AlertView*> shown = banners(screen);
    ASSERT_EQ(shown.size(), 2);
    AlertView* failure = shown[0];
    AlertView* success = shown[1];

    EXPECT_EQ(kit::accessibilityIdentifier(failure), QStringLiteral("failure"));
    EXPECT_EQ(kit::accessibilityIdentifier(success), std::nullopt);
    EXPECT_EQ(failure->backgroundColor(), ui::Colors::brightRed());
    // The failure banner's border is fully transparent even though its width is 1.
    EXPECT_EQ(failure->borderColor().alpha(), 0);
    EXPECT_EQ(success->backgroundColor(), ui::Colors::nearBlack());
    EXPECT_EQ(success->borderColor(), QColor(Qt::white));
    for (AlertView* banner : shown) {
        EXPECT_EQ(banner->borderWidth(), 1);
        EXPECT_EQ(banner->cornerRadius(), 7);
        EXPECT_TRUE(banner->clipsToBounds());
        EXPECT_EQ(banner->label()->textColor(), QColor(Qt::white));
        EXPECT_EQ(banner->label()->font().family(), QStringLiteral("IdealistSans"));
        EXPECT_EQ(banner->label()->font().pixelSize(), 14);
        EXPECT_EQ(banner->label()->numberOfLines(), 0);
        EXPECT_EQ(banner->label()->textAlignment(), Qt::AlignHCenter);
        // These calls set no icon, so the icon view stays hidden and the label alone fills the
        // stack.
        EXPECT_TRUE(banner->iconImageView()->isHidden());
        EXPECT_EQ(banner->stackView()->spacing(), 8);
        // The text fills the box inside the 16 and 8 point insets.
        EXPECT_EQ(banner->stackView()->geometry(), banner->rect().adjusted(16, 8, -16, -8));
        // The label sits at the stack's origin and takes the stack's full size.
        EXPECT_EQ(banner->label()->geometry(), QRect(QPoint(0, 0), banner->stackView()->size()));
    }
}

TEST_F(AlertTest, ScheduleOfAFailureInTheKeyWindowAndASuccessInAScreen)
{
    QElapsedTimer clock;
    clock.start();
    // A nullptr host sends this banner to the key window.
    Alert::showFailure(QStringLiteral("No connection"), Alert::Position::top(), nullptr, QStringLiteral("f"), 5);
    Alert::showSuccess(QStringLiteral("Subscribed"), Alert::Position::top(), screen, QStringLiteral("s"), 3);
    QPointer<AlertView> failure = banners(window.get()).value(0);
    QPointer<AlertView> success = banners(screen).value(0);
    ASSERT_TRUE(failure && success);
    // The banner starts fully transparent and fades in.
    EXPECT_EQ(shownOpacity(failure), 0.0);
    // The screen's banner is in place at once, the window's after its layout turn.
    const int successHeight = success->height();
    // x 20 and width 350 leave 20 on each side of the 390-wide screen.
    EXPECT_EQ(success->geometry(), QRect(20, 63, 350, successHeight));
    // Height is the 8+8 vertical insets plus the label's height at 350 minus 16+16, which is 318.
    EXPECT_EQ(successHeight, 16 + success->label()->heightForWidth(350 - 32));
    settle();
    // The window banner lands on the same frame because screen fills the window.
    EXPECT_EQ(failure->geometry(), QRect(20, 63, 350, successHeight));

    ASSERT_TRUE(testsupport::waitUntil([&] { return shownOpacity(failure) == 1.0; }, 1s));
    // The fade-in takes about 500 ms.
    EXPECT_NEAR(clock.elapsed(), 500, 120);
    ASSERT_TRUE(testsupport::waitUntil([&] { return !success; }, 5s));
    // 3750 is 500 ms of fade-in, 3000 ms shown for the 3 s success, and 250 ms of fade-out.
    EXPECT_NEAR(clock.elapsed(), 3750, 150);
    // The failure, shown for 5 s, is still alive after the success has gone.
    EXPECT_TRUE(failure);
    ASSERT_TRUE(testsupport::waitUntil([&] { return !failure; }, 5s));
    // 5750 is 500 + 5000 + 250 on the same schedule.
    EXPECT_NEAR(clock.elapsed(), 5750, 150);
}

TEST_F(AlertTest, SameSpotTwiceOverlapsNewerOnTopAndOlderGoesFirst)
{
    // Both banners last 0.2 s. The 300 ms spin keeps the first on screen when the second arrives.
    Alert::showSuccess(QStringLiteral("One"), Alert::Position::top(), screen, std::nullopt, 0.2);
    testsupport::spin(300ms);
    Alert::showSuccess(QStringLiteral("Two"), Alert::Position::top(), screen, std::nullopt, 0.2);
    QPointer<AlertView> older = banners(screen).value(0);
    QPointer<AlertView> newer = banners(screen).value(1);
    ASSERT_TRUE(older && newer);
    EXPECT_EQ(older->geometry(), newer->geometry());
    EXPECT_GT(screen->children().indexOf(newer), screen->children().indexOf(older)); // stacked above
    // The older banner goes first, and the newer one is still present at that moment.
    ASSERT_TRUE(testsupport::waitUntil([&] { return !older; }, 2s));
    EXPECT_TRUE(newer);
    EXPECT_TRUE(testsupport::waitUntil([&] { return !newer; }, 2s));
}

TEST_F(AlertTest, EmptyTextGivesJustTheInsets)
{
    Alert::showFailure(QString(), Alert::Position::top(), screen, std::nullopt, 0.1);
    AlertView* banner = banners(screen).value(0);
    ASSERT_TRUE(banner);
    // 318 is 350 minus the 16-point insets on both sides. With empty text the label adds no
    // height, leaving just the 8+8 vertical insets.
    EXPECT_EQ(banner->height(), 16 + banner->label()->heightForWidth(318));
    EXPECT_EQ(banner->height(), 16);
}

TEST_F(AlertTest, UnderAnAnchorInAContainerFollowsIt)
{
    auto* bar = new kit::View(screen);
    // A 60-high bar at y 100 holds a 40x40 button at y 10 inside it, so the button's bottom in
    // screen coordinates is 150.
    bar->setGeometry(0, 100, 390, 60);
    auto* button = new kit::View(bar);
    button->setGeometry(300, 10, 40, 40);
    Alert::showSuccess(QStringLiteral("Added to favourites"), Alert::Position::under(button), screen, std::nullopt, 1);
    Alert::showFailure(QStringLiteral("Could not save"), Alert::Position::above(bar), screen, std::nullopt, 1);
    AlertView* under = banners(screen).value(0);
    AlertView* above = banners(screen).value(1);
    ASSERT_TRUE(under && above);
    EXPECT_EQ(under->geometry().topLeft(), QPoint(20, 166)); // 16 under the button's bottom (150)
    EXPECT_EQ(above->geometry().bottom() + 1, 84);           // 16 above the bar's top (100)
    EXPECT_EQ(under->width(), 350);

    // Moving the button down 20 should take the under-banner from 166 to 186 on a later layout
    // pass, hence waitUntil.
    button->move(300, 30);
    ASSERT_TRUE(testsupport::waitUntil([&] { return under->y() == 186; })) << under->y();
}

TEST_F(AlertTest, InTheKeyWindowAnAnchorCountsWhereItWasWhenShown)
{
    auto* button = new kit::View(screen);
    // The button's top is at 200 and its bottom at 240 in screen, which sits at the window's
    // origin.
    button->setGeometry(300, 200, 40, 40);
    Alert::showSuccess(QStringLiteral("Under"), Alert::Position::under(button), nullptr, std::nullopt, 1);
    Alert::showSuccess(QStringLiteral("Above"), Alert::Position::above(button), nullptr, std::nullopt, 1);
    settle();
    AlertView* under = banners(window.get()).value(0);
    AlertView* above = banners(window.get()).value(1);
    ASSERT_TRUE(under && above);
    // In the key window the gap is 24, not the 16 used inside a host view.
    EXPECT_EQ(under->y(), 240 + 24);
    EXPECT_EQ(above->geometry().bottom() + 1, 200 - 24);
    // The banners stay where they were: in the window, the anchor is read once, when the banner is
    // shown.
    button->move(300, 400);
    settle();
    EXPECT_EQ(under->y(), 264);
    EXPECT_EQ(above->geometry().bottom() + 1, 176);
}

TEST_F(AlertTest, NoHostMeansNoBannerAndBadArgumentsDoNoHarm)
{
    // Destroying the fixture's window leaves no key window, and screen ends with it.
    window.reset(); // no key window any more
    ASSERT_EQ(kit::Window::keyWindow(), nullptr);
    const qsizetype before = QApplication::topLevelWidgets().size();
    Alert::showFailure(QStringLiteral("Lost"), Alert::Position::top(), nullptr, std::nullopt, 5);
    // No new top-level widget was made for the banner that had nowhere to go.
    EXPECT_EQ(QApplication::topLevelWidgets().size(), before);

    // An anchor that went away: the banner goes to the top. Durations that make no sense: none.
    kit::View host;
    // A stack host shown at 390x300; the final waitUntil checks that its banners have gone.
    host.resize(390, 300);
    host.show();
    auto* gone = new kit::View(&host);
    const Alert::Position position = Alert::Position::under(gone);
    // The anchor is deleted after the Position is made, so the banner falls back to the top
    // position at y 16.
    delete gone;
    // A NaN duration and a negative one still produce banners, and both disappear within 2 s as
    // the final check shows.
    Alert::showSuccess(QStringLiteral("Still shown"), position, &host, std::nullopt, std::numeric_limits<double>::quiet_NaN());
    Alert::showSuccess(QStringLiteral("Also"), Alert::Position::top(), &host, std::nullopt, -3);
    ASSERT_EQ(banners(&host).size(), 2);
    EXPECT_EQ(banners(&host).first()->y(), 16);
    EXPECT_TRUE(testsupport::waitUntil([&] { return banners(&host).isEmpty(); }, 2s));
}

TEST_F(AlertTest, HostWithAnotherLayoutStillGetsItsBanner)
{
    QWidget host;
    host.resize(390, 300);
    auto* layout = new QVBoxLayout(&host);
    Q_UNUSED(layout);
    // This host has its own QVBoxLayout, and the banner is still placed by its frame.
    host.show();
    Alert::showFailure(QStringLiteral("Placed by frame"), Alert::Position::top(), &host, std::nullopt, 0.1);
    AlertView* banner = host.findChild<AlertView*>();
    ASSERT_TRUE(banner);
    // The frame is x 20, y 16, width 350 on the 390-wide host, with height from
    // heightForWidth(350).
    EXPECT_EQ(banner->geometry(), QRect(20, 16, 350, banner->heightForWidth(350)));
}

// Toasts are view work: a call from another thread stops the program, naming the call.
TEST_F(AlertDeathTest, ToastsOffTheMainThreadStopTheProgram)
{
    using testsupport::onWorkerThread;
    // Each entry is a name, a call that must stop the program, and a pattern the failure message
    // must match.
    testsupport::expectEachStopsTheProgram({
        {"success",
         [this] {
             onWorkerThread([this] { Alert::showSuccess(QStringLiteral("Saved"), Alert::Position::top(), screen, std::nullopt, 3); });
         },
         "showSuccess.* must run on the main thread"},
        {"failure",
         [this] {
             onWorkerThread([this] { Alert::showFailure(QStringLiteral("Failed"), Alert::Position::top(), screen, std::nullopt, 3); });
         },
         "showFailure.* must run on the main thread"},
    });
}

} // namespace
