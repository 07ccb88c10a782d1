/*
 * Tests the navigation controller through its public calls, in a window sized by the phone device
 * profile: pushes, pops, replacing the whole stack, bar button items, hiding the bar, text
 * attributes, title truncation and appearance callbacks. The fixture turns animations off and
 * builds a window whose root is a navigation controller holding one screen titled "Root". Each
 * test therefore starts from a laid-out stack of one screen. Tests that need motion switch
 * animations on themselves. Taps go through a touch driver aimed at the centre of a visible
 * widget, so they take the same event path as a real touch.
 */
#include "navigation/Animations.h"
#include "navigation/BarButtonItem.h"
#include "navigation/NavigationBar.h"
#include "navigation/NavigationController.h"
#include "navigation/NavigationItem.h"

#include "kit/ActivityIndicator.h"
#include "kit/Label.h"
#include "kit/ViewSupport.h"
#include "kit/Window.h"

#include "RecordingScreen.h"
#include "TestSupport.h"
#include "TouchDriver.h"

#include <QFontMetricsF>

#include <utility>

#include <gtest/gtest.h>

using namespace nav;

namespace {

// Top inset of the phone profile in points. The bar is this tall plus rowHeight, plus
// largeTitleHeight when large titles show, and content starts at that y.
constexpr qreal phoneTopInset = 47;

// Builds a bare controller whose navigation item carries the given title. The caller hands it on,
// normally by pushing it onto the navigation controller.
kit::ViewController* screen(const QString& title)
{
    auto* controller = new kit::ViewController();
    navigationItem(controller)->setTitle(title);
    return controller;
}

class NavigationControllerTest : public ::testing::Test {
protected:
    // Animations are off before anything is built, so the first layout and non-animated
    // transitions settle at once. The profile is set before the window exists so the window takes
    // the 390 x 844 phone size.
    void SetUp() override
    {
        setAnimationsEnabled(false);
        kit::DeviceProfile::setCurrent(kit::DeviceProfile::phone());
        window = std::make_unique<kit::Window>();
        // The navigation controller is parented to the window, so it and the stack it owns go when
        // the window is destroyed.
        navigation = new NavigationController(screen(QStringLiteral("Root")), window.get());
        window->setRootViewController(navigation);
        window->makeKeyAndVisible();
        kit::layoutIfNeeded(window.get());
    }
    void TearDown() override { setAnimationsEnabled(true); }

    // The completion callback is the only sign that a transition, animated or not, has finished,
    // so the helper waits for it and fails if it never fires.
    void push(kit::ViewController* controller, bool animated = false)
    {
        bool pushed = false;
        navigation->pushViewController(controller, animated, [&] { pushed = true; });
        ASSERT_TRUE(testsupport::waitUntil([&] { return pushed; }));
    }

    // Refuses a missing or hidden widget, which would send the touch to whatever lies under that
    // point.
    void tap(QWidget* view)
    {
        ASSERT_NE(view, nullptr);
        ASSERT_TRUE(view->isVisible());
        kittest::TouchDriver(window.get()).tap(kittest::TouchDriver::inWindow(view, QRectF(view->rect()).center()));
    }

    std::unique_ptr<kit::Window> window;
    NavigationController* navigation = nullptr;
};

// The bar follows the stack. The root alone has no back button, a push shows the new title with
// the view right under the bar, and the back button pops.
TEST_F(NavigationControllerTest, PushShowsTitleAndBackButtonAndTheBackButtonPops)
{
    NavigationBar* bar = navigation->navigationBar();
    EXPECT_EQ(bar->title(), QStringLiteral("Root"));
    EXPECT_FALSE(bar->backButton()->isVisible());

    // QPointer lets the test see the controller being deleted after it is popped.
    QPointer<kit::ViewController> second = screen(QStringLiteral("Second"));
    bool pushed = false;
    navigation->pushViewController(second, true, [&] { pushed = true; });
    ASSERT_TRUE(testsupport::waitUntil([&] { return pushed; }));
    EXPECT_EQ(navigation->viewControllers().size(), 2u);
    EXPECT_EQ(navigation->topViewController(), second);
    EXPECT_EQ(bar->title(), QStringLiteral("Second"));
    EXPECT_TRUE(second->view()->isVisible());
    // The pushed view starts at y = 47 + rowHeight. Its expected height, 844 - 91, is the window
    // height less that same bar height, so this check holds only while rowHeight is 44.
    EXPECT_EQ(second->view()->geometry(), QRect(0, int(phoneTopInset + NavigationBar::rowHeight), 390, 844 - 91));

    // A non-animated back tap pops within the tap, so the size and title are read at once.
    // Deletion of the popped controller may come later, hence the wait.
    tap(bar->backButton());
    EXPECT_EQ(navigation->viewControllers().size(), 1u);
    EXPECT_EQ(bar->title(), QStringLiteral("Root"));
    EXPECT_FALSE(bar->backButton()->isVisible());
    EXPECT_TRUE(testsupport::waitUntil([&] { return second.isNull(); })) << "a popped controller it owned is deleted";
}

// Dropped controllers that the navigation controller owns are deleted. One whose QObject parent is
// elsewhere keeps that parent and survives.
TEST_F(NavigationControllerTest, SetReplacesTheStackAndKeepsControllersThatBelongToOthers)
{
    QObject otherOwner;
    auto* kept = new kit::ViewController(&otherOwner);
    QPointer<kit::ViewController> root = navigation->topViewController();
    QPointer<kit::ViewController> top = screen(QStringLiteral("Top"));
    navigation->setViewControllers({kept, top}, false);
    EXPECT_EQ(navigation->viewControllers(), (std::vector<kit::ViewController*>{kept, top}));
    EXPECT_EQ(navigation->navigationBar()->title(), QStringLiteral("Top"));
    // Two entries on the stack, so the new top gets a back button.
    EXPECT_TRUE(navigation->navigationBar()->backButton()->isVisible());

    navigation->setViewControllers({kept}, false);
    // Both the original root and the dropped top were owned here, so both are deleted. The wait
    // allows for deferred deletion.
    EXPECT_TRUE(testsupport::waitUntil([&] { return root.isNull() && top.isNull(); }));
    EXPECT_EQ(navigation->viewControllers(), std::vector<kit::ViewController*>{kept});
    EXPECT_EQ(kept->parent(), &otherOwner);
    // With one controller left, popViewController returns false.
    EXPECT_FALSE(navigation->popViewController(false)) << "the root is never popped";
}

// Samples x at three points: at least 300 right after the push starts, which is near the right
// edge of the 390-wide window; strictly between 0 and 390 after 100 ms; and exactly 0 once the
// push completes.
TEST_F(NavigationControllerTest, AnimatedPushSlidesInFromTheTrailingEdge)
{
    setAnimationsEnabled(true);
    auto* second = screen(QStringLiteral("Second"));
    bool pushed = false;
    navigation->pushViewController(second, true, [&] { pushed = true; });
    EXPECT_GE(second->view()->x(), 300) << "starts beyond the trailing edge";
    testsupport::spin(std::chrono::milliseconds(100));
    EXPECT_GT(second->view()->x(), 0);
    EXPECT_LT(second->view()->x(), 390);
    ASSERT_TRUE(testsupport::waitUntil([&] { return pushed; }, std::chrono::seconds(2)));
    EXPECT_EQ(second->view()->x(), 0);
}

TEST_F(NavigationControllerTest, BarButtonItemsShowAtTheTrailingEndAndReportTaps)
{
    // Right items are laid out from the trailing edge inward. The first item in the list, the
    // symbol, ends up rightmost, and the spinner sits to its left.
    auto* top = navigation->topViewController();
    auto* plus = new BarButtonItem(*kit::Image::systemSymbol(QStringLiteral("plus")));
    auto* spinner = new kit::ActivityIndicator();
    // Keeps the stopped spinner shown so that its geometry and parent can be checked.
    spinner->setHidesWhenStopped(false);
    auto* busy = new BarButtonItem(spinner);
    navigationItem(top)->setRightBarButtonItems({plus, busy});
    int taps = 0;
    QObject::connect(plus, &BarButtonItem::triggered, [&] { ++taps; });

    NavigationBar* bar = navigation->navigationBar();
    QWidget* plusView = bar->viewFor(plus);
    ASSERT_NE(plusView, nullptr);
    // An item made from a custom view puts that same widget into the bar, reparented to the bar.
    EXPECT_EQ(bar->viewFor(busy), spinner);
    EXPECT_EQ(spinner->parentWidget(), bar);
    EXPECT_LT(spinner->geometry().right(), plusView->geometry().left()) << "the first item is outermost";
    // Items are centred vertically in the row below the inset, at 47 + rowHeight / 2 within one
    // point.
    EXPECT_NEAR(plusView->geometry().center().y(), phoneTopInset + NavigationBar::rowHeight / 2, 1);

    tap(plusView);
    EXPECT_EQ(taps, 1);

    // Clearing the items takes their views out of the bar. The custom view is unparented, not
    // deleted, so its item can show it again.
    navigationItem(top)->setRightBarButtonItems({});
    EXPECT_EQ(bar->viewFor(plus), nullptr);
    EXPECT_EQ(spinner->parentWidget(), nullptr) << "the item keeps its custom view";
}

// With the bar shown, content fills the window below it. Hiding the bar without animation gives
// the content the full 390 x 844 at once. Showing it with animation restores both frames when the
// animation ends.
TEST_F(NavigationControllerTest, HiddenBarGivesTheWholeViewToTheContent)
{
    QWidget* content = navigation->topViewController()->view();
    const int barHeight = int(phoneTopInset + NavigationBar::rowHeight);
    EXPECT_EQ(content->geometry(), QRect(0, barHeight, 390, 844 - barHeight));

    navigation->setNavigationBarHidden(true, false);
    EXPECT_FALSE(navigation->navigationBar()->isVisible());
    EXPECT_EQ(content->geometry(), QRect(0, 0, 390, 844));

    // Animations are on only for showing the bar, so the animated path is covered too, with up to
    // two seconds to finish.
    setAnimationsEnabled(true);
    navigation->setNavigationBarHidden(false, true);
    EXPECT_TRUE(testsupport::waitUntil([&] { return content->geometry() == QRect(0, barHeight, 390, 844 - barHeight); },
                                       std::chrono::seconds(2)));
    EXPECT_TRUE(navigation->navigationBar()->isVisible());
    EXPECT_EQ(navigation->navigationBar()->geometry(), QRect(0, 0, 390, barHeight));
}

// Each text attribute pairs a colour with an optional font, and a null font keeps the default, 34
// pixels for the large title. Preferring large titles shows the large label in place of the inline
// one and adds largeTitleHeight to the bar, which pushes the content down by the same amount.
TEST_F(NavigationControllerTest, AppearanceReachesTheTitlesAndTheBarHeight)
{
    NavigationBar* bar = navigation->navigationBar();
    QFont font;
    font.setPixelSize(14);
    bar->setTitleTextAttributes({Qt::white, font});
    bar->setLargeTitleTextAttributes({Qt::red, std::nullopt});
    bar->setPrefersLargeTitles(true);
    bar->setTintColor(Qt::white);
    // Layout is forced so the bar height and content frame reflect the new attributes before they
    // are read.
    kit::layoutIfNeeded(window.get());

    EXPECT_EQ(bar->titleLabel()->textColor(), QColor(Qt::white));
    EXPECT_EQ(bar->titleLabel()->font().pixelSize(), 14);
    EXPECT_EQ(bar->largeTitleLabel()->textColor(), QColor(Qt::red));
    EXPECT_EQ(bar->largeTitleLabel()->font().pixelSize(), 34) << "an absent font keeps the default";
    EXPECT_TRUE(bar->largeTitleLabel()->isVisible());
    EXPECT_FALSE(bar->titleLabel()->isVisible());
    const int barHeight = int(phoneTopInset + NavigationBar::rowHeight + NavigationBar::largeTitleHeight);
    EXPECT_EQ(bar->height(), barHeight);
    EXPECT_EQ(navigation->topViewController()->view()->y(), barHeight);
}

// The bar keeps the whole title, but the large label shows a leading part plus one ellipsis
// character. That text is short enough that its measured advance fits the label width. A title
// that fits is shown unchanged.
TEST_F(NavigationControllerTest, ATitleLongerThanItsRoomEndsInAnEllipsis)
{
    NavigationBar* bar = navigation->navigationBar();
    bar->setPrefersLargeTitles(true);
    const QString longTitle = QStringLiteral("Palace Square, Saint Petersburg, Russia, 191186");
    navigationItem(navigation->topViewController())->setTitle(longTitle);
    kit::layoutIfNeeded(window.get());

    EXPECT_EQ(bar->title(), longTitle) << "the bar keeps the whole title";
    const QString shown = bar->largeTitleLabel()->text();
    EXPECT_TRUE(shown.endsWith(QChar(0x2026))) << shown.toStdString();
    // chopped(1) drops the ellipsis, leaving the part that must begin the full title.
    EXPECT_TRUE(longTitle.startsWith(shown.chopped(1)));
    EXPECT_LE(QFontMetricsF(bar->largeTitleLabel()->font()).horizontalAdvance(shown), bar->largeTitleLabel()->width());

    navigationItem(navigation->topViewController())->setTitle(QStringLiteral("Root"));
    kit::layoutIfNeeded(window.get());
    EXPECT_EQ(bar->largeTitleLabel()->text(), QStringLiteral("Root")) << "a title that fits shows whole";
}

// Appearance callbacks go into a log that taken() empties after each step, so each expectation
// sees only the calls made since the previous one.
TEST_F(NavigationControllerTest, TheTopScreenAppearsAndDisappearsWithTheStackAndWhatCoversIt)
{
    QStringList log;
    auto taken = [&log] { return std::exchange(log, {}); };
    auto* first = new kittest::RecordingScreen(QStringLiteral("first"), log);
    navigation->setViewControllers({first}, false);
    EXPECT_EQ(taken(), QStringList({"first will appear", "first did appear"}));

    // A push: the "did" calls once the new screen has slid in.
    setAnimationsEnabled(true);
    bool pushed = false;
    auto* second = new kittest::RecordingScreen(QStringLiteral("second"), log);
    navigation->pushViewController(second, true, [&] { pushed = true; });
    // The "will" calls come during pushViewController itself, before any animation runs.
    EXPECT_EQ(taken(), QStringList({"first will disappear", "second will appear"}));
    ASSERT_TRUE(testsupport::waitUntil([&] { return pushed; }));
    EXPECT_EQ(taken(), QStringList({"first did disappear", "second did appear"}));
    // Animations go off again so that the back tap below completes within the tap.
    setAnimationsEnabled(false);

    // The back button.
    tap(navigation->navigationBar()->backButton());
    // A non-animated pop still makes all four calls, with both "will" calls before both "did"
    // calls.
    EXPECT_EQ(taken(),
              QStringList({"second will disappear", "first will appear", "second did disappear", "first did appear"}));

    // Minimising and restoring the window is no appearance.
    window->showMinimized();
    window->showNormal();
    testsupport::spin(std::chrono::milliseconds(50));
    EXPECT_EQ(taken(), QStringList());

    // A screen presented over the whole window covers the top screen; under it, the stack changes
    // without appearances, and the top screen of the moment appears when the cover is dismissed.
    bool presented = false;
    navigation->present(new kit::ViewController(), false, [&] { presented = true; });
    ASSERT_TRUE(testsupport::waitUntil([&] { return presented; }));
    EXPECT_EQ(taken(), QStringList({"first will disappear", "first did disappear"}));
    // With the stack covered, pushing a third screen gives no appearance calls.
    push(new kittest::RecordingScreen(QStringLiteral("third"), log));
    EXPECT_EQ(taken(), QStringList());
    bool dismissed = false;
    navigation->dismiss(false, [&] { dismissed = true; });
    ASSERT_TRUE(testsupport::waitUntil([&] { return dismissed; }));
    EXPECT_EQ(taken(), QStringList({"third will appear", "third did appear"}));

    // Hiding the window, unlike minimising it, makes the top screen disappear.
    window->hide();
    EXPECT_EQ(taken(), QStringList({"third will disappear", "third did disappear"}));
}

// The bar leaves each custom view's own visibility alone: a stopped indicator stays hidden and the
// label stays shown. Each round sets the spinner's state, pushes a screen with no items, goes
// back, and checks that every view returns with the visibility it had.
TEST_F(NavigationControllerTest, ABarLeavesTheVisibilityOfACustomViewToTheView)
{
    auto* spinner = new kit::ActivityIndicator(); // hidden whenever it is stopped
    auto* label = new kit::Label();
    label->setText(QStringLiteral("Busy"));
    navigationItem(navigation->topViewController())
        ->setRightBarButtonItems({new BarButtonItem(spinner), new BarButtonItem(label)});
    NavigationBar* bar = navigation->navigationBar();
    // The first right item is the spinner's, so the bar must return that same widget for it.
    ASSERT_EQ(bar->viewFor(navigationItem(navigation->topViewController())->rightBarButtonItems()[0]), spinner);
    EXPECT_FALSE(spinner->isVisible()) << "stopped";
    EXPECT_TRUE(label->isVisible());

    struct Step {
        const char* name;
        bool animating;
    };
    // Stopped, running, then stopped again, so a hidden view turning shown and back is covered.
    const Step steps[] = {{"stopped", false}, {"turning", true}, {"stopped again", false}};
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        if (step.animating)
            spinner->startAnimating();
        else
            spinner->stopAnimating();
        EXPECT_EQ(spinner->isVisible(), step.animating);

        // Another screen's items take the bar; back again, each custom view is as it left it.
        push(screen(QStringLiteral("Photos")));
        // While another screen is on top, its own, empty, items hold the bar, so the spinner is
        // unparented.
        EXPECT_EQ(spinner->parentWidget(), nullptr);
        tap(bar->backButton());
        EXPECT_EQ(spinner->parentWidget(), bar);
        EXPECT_EQ(spinner->isVisible(), step.animating);
        EXPECT_TRUE(label->isVisible());
    }
}

} // namespace
