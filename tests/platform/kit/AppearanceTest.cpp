// When a screen appears and disappears: with its window, with presentations over it, and never
// for minimising and restoring the window.
#include "kit/PopoverPresentationController.h"
#include "kit/PresentationController.h"
#include "kit/ViewController.h"
#include "kit/ViewSupport.h"
#include "kit/Window.h"

#include "RecordingScreen.h"
#include "TestSupport.h"

#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <utility>

using namespace kit;

namespace {

using Screen = kittest::RecordingScreen;

// A sheet over the lower half of the window: the screen above it stays on screen.
class HalfSheet : public PresentationController {
public:
    using PresentationController::PresentationController;
    QRectF frameOfPresentedViewInContainerView() const override
    {
        // For a container H tall the sheet starts at H / 2 and is H / 2 tall; with no container
        // the frame is empty.
        return containerView() ? QRectF(0, containerView()->height() / 2.0, containerView()->width(),
                                        containerView()->height() / 2.0)
                               : QRectF();
    }
};

class HalfSheetDelegate : public TransitioningDelegate {
public:
    PresentationController* presentationController(ViewController* presented, ViewController*, ViewController*) override
    {
        // The presenting and source controllers are ignored; each call makes a new HalfSheet for
        // the presented one.
        return new HalfSheet(presented, nullptr);
    }
};

class AppearanceTest : public ::testing::Test {
protected:
    void SetUp() override { show(DeviceProfile::phone()); }

    // Each call makes a new window whose root screen logs into log. Waiting for exposure lets the
    // root's appearance calls arrive first.
    void show(const DeviceProfile& profile)
    {
        DeviceProfile::setCurrent(profile);
        window = std::make_unique<Window>();
        root = new Screen(QStringLiteral("root"), log, window.get());
        window->setRootViewController(root);
        window->makeKeyAndVisible();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }
    // The tablet case changes the current profile, and this puts the phone profile back for later
    // tests.
    void TearDown() override { DeviceProfile::setCurrent(DeviceProfile::phone()); }

    void present(ViewController* presenter, ViewController* presented, bool animated = false)
    {
        bool done = false;
        presenter->present(presented, animated, [&] { done = true; });
        ASSERT_TRUE(testsupport::waitUntil([&] { return done; }));
    }
    void dismiss(ViewController* presenter, bool animated = false)
    {
        bool done = false;
        presenter->dismiss(animated, [&] { done = true; });
        ASSERT_TRUE(testsupport::waitUntil([&] { return done; }));
    }
    // What the log gained since the last call.
    QStringList taken() { return std::exchange(log, {}); }

    QStringList log;
    std::unique_ptr<Window> window;
    Screen* root = nullptr;
};

TEST_F(AppearanceTest, TheRootAppearsWithItsWindowAndNotForAMinimiseAndRestore)
{
    EXPECT_EQ(taken(), QStringList({"root will appear", "root did appear"}));

    // The window system minimises and restores the window: Qt hides and shows every widget in it,
    // but nothing leaves the screen of the program.
    int shows = 0;
    // Counts Show events on the root's view and returns false, so every event still reaches the
    // view.
    struct ShowCounter : QObject {
        int& count;
        explicit ShowCounter(int& c) : count(c) {}
        bool eventFilter(QObject*, QEvent* event) override
        {
            count += event->type() == QEvent::Show ? 1 : 0;
            return false;
        }
    } counter(shows);
    root->view()->installEventFilter(&counter);
    // Minimising and restoring shows the root's view again, yet the log stays empty: appearance
    // follows leaving the screen, not Show events.
    window->showMinimized();
    window->showNormal();
    testsupport::spin(std::chrono::milliseconds(50));
    EXPECT_GT(shows, 0) << "the root's view was shown again";
    EXPECT_EQ(taken(), QStringList());

    window->hide();
    EXPECT_EQ(taken(), QStringList({"root will disappear", "root did disappear"}));
    window->show();
    EXPECT_EQ(taken(), QStringList({"root will appear", "root did appear"}));

    // Another root on a shown window.
    auto* other = new Screen(QStringLiteral("other"), log, window.get());
    // The calls interleave: both "will" calls come before both "did" calls.
    window->setRootViewController(other);
    EXPECT_EQ(taken(),
              QStringList({"root will disappear", "other will appear", "root did disappear", "other did appear"}));

    // A root set on a hidden window appears when the window is shown.
    window->hide();
    // On a hidden window only the old root is told it disappeared; the new root gets nothing until
    // the window is shown.
    window->setRootViewController(root);
    EXPECT_EQ(taken(), QStringList({"other will disappear", "other did disappear"}));
    window->show();
    EXPECT_EQ(taken(), QStringList({"root will appear", "root did appear"}));
}

TEST_F(AppearanceTest, OnlyAPresentationThatCoversTheWindowTakesTheScreenBelowAway)
{
    // The delegate outlives every case; the half-sheet case only keeps a pointer to it.
    HalfSheetDelegate halfSheet;
    struct Case {
        const char* name;
        DeviceProfile profile;
        std::function<void(ViewController&)> configure;
        bool covers;
    };
    // Only the full-screen sheet and the popover adapted to a phone cover the window; the half
    // sheet and the tablet popover leave the root on screen.
    const Case cases[] = {
        {"full screen", DeviceProfile::phone(), [](ViewController&) {}, true},
        {"a custom half sheet", DeviceProfile::phone(),
         [&](ViewController& sheet) {
             sheet.setModalPresentationStyle(ModalPresentationStyle::custom);
             sheet.setTransitioningDelegate(&halfSheet);
         },
         false},
        {"a popover on a tablet", DeviceProfile::tablet(),
         [this](ViewController& sheet) {
             sheet.setModalPresentationStyle(ModalPresentationStyle::popover);
             sheet.setPreferredContentSize(QSizeF(300, 200));
             sheet.popoverPresentationController()->setSourceView(root->view());
             sheet.popoverPresentationController()->setSourceRect(QRectF(100, 100, 40, 40));
         },
         false},
        {"a popover adapted to a phone", DeviceProfile::phone(),
         [this](ViewController& sheet) {
             sheet.setModalPresentationStyle(ModalPresentationStyle::popover);
             sheet.popoverPresentationController()->setSourceView(root->view());
         },
         true},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        // A new window per case, since the profile differs; taken() then discards the root's own
        // appearance.
        show(row.profile);
        taken();
        // The sheet has no parent, and the wait below shows that it is freed after the dismissal.
        QPointer<Screen> sheet = new Screen(QStringLiteral("sheet"), log);
        row.configure(*sheet);

        present(root, sheet);
        const QStringList covering{"root will disappear", "sheet will appear", "root did disappear", "sheet did appear"};
        // When the sheet does not cover the window, the root gets no calls at all.
        const QStringList shown = row.covers ? covering : QStringList({"sheet will appear", "sheet did appear"});
        EXPECT_EQ(taken(), shown);

        dismiss(root);
        const QStringList uncovering{"sheet will disappear", "root will appear", "sheet did disappear", "root did appear"};
        const QStringList gone = row.covers ? uncovering : QStringList({"sheet will disappear", "sheet did disappear"});
        EXPECT_EQ(taken(), gone);
        ASSERT_TRUE(testsupport::waitUntil([&] { return sheet.isNull(); }));
    }
}

TEST_F(AppearanceTest, DidCallsComeWhenAnAnimatedTransitionHasEnded)
{
    taken();
    auto* sheet = new Screen(QStringLiteral("sheet"), log);
    bool done = false;
    root->present(sheet, true, [&] { done = true; });
    EXPECT_EQ(taken(), QStringList({"root will disappear", "sheet will appear"}));
    // Halfway through the animation only the "will" calls have come.
    testsupport::spin(ViewController::transitionDuration / 2);
    EXPECT_EQ(taken(), QStringList()) << "still sliding in";
    ASSERT_TRUE(testsupport::waitUntil([&] { return done; }));
    EXPECT_EQ(taken(), QStringList({"root did disappear", "sheet did appear"}));

    done = false;
    root->dismiss(true, [&] { done = true; });
    EXPECT_EQ(taken(), QStringList({"sheet will disappear", "root will appear"}));
    ASSERT_TRUE(testsupport::waitUntil([&] { return done; }));
    EXPECT_EQ(taken(), QStringList({"sheet did disappear", "root did appear"}));
}

TEST_F(AppearanceTest, DismissingAStackOfScreensBringsBackOnlyTheOneBelowIt)
{
    auto* first = new Screen(QStringLiteral("first"), log);
    auto* second = new Screen(QStringLiteral("second"), log);
    present(root, first);
    present(first, second);
    taken();

    // The covered middle one never comes back on screen on the way.
    dismiss(root);
    // Dismissing from the root removes both screens: the covered first screen gets no calls, only
    // the top one and the root do.
    EXPECT_EQ(taken(),
              QStringList({"second will disappear", "second did disappear", "root will appear", "root did appear"}));
    EXPECT_EQ(root->presentedViewController(), nullptr);

    // Nothing appears in a hidden window; what is on top appears once it is shown.
    window->hide();
    taken();
    auto* third = new Screen(QStringLiteral("third"), log);
    // Presenting on a hidden window logs nothing; after showing, only the top screen appears, not
    // the root under it.
    present(root, third);
    EXPECT_EQ(taken(), QStringList());
    window->show();
    EXPECT_EQ(taken(), QStringList({"third will appear", "third did appear"}));
}

} // namespace
