/*
 * Tests modal presentation through a Window whose root ViewController presents others. A Delegate
 * serves as transitioning delegate and builds a HalfPresentation, which puts the presented view in
 * the lower half of its container and logs each transition step into the delegate's list, so tests
 * compare the call order. The fixture selects the phone device profile before making and showing
 * the window; the tests expect a 390 x 844 container under it. Tests cover immediate and animated
 * presentation and dismissal, refused presentations, and a presented controller going away with
 * its presenter.
 */
#include "kit/PresentationController.h"
#include "kit/TransitionCoordinator.h"
#include "kit/ViewController.h"
#include "kit/ViewSupport.h"
#include "kit/Window.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

using namespace kit;
using namespace std::chrono_literals;

namespace {

// A presentation in the lower half, recording its steps.
class HalfPresentation : public PresentationController {
public:
    // The presenting controller is left null here.
    HalfPresentation(ViewController* presented, QStringList& log)
        : PresentationController(presented, nullptr)
        , steps(log)
    {
    }
    QStringList& steps; // outlives the presentation
    // Whether a transition coordinator existed when the presentation began; only the animated test
    // sees one.
    bool hadCoordinator = false;
    // How often the alongside block has run; the animated test expects 1 as soon as present
    // returns.
    int alongside = 0;

    // The lower half of the container, e.g. (0, 422, 390, 422) for 390 x 844; an empty rect while
    // there is no container.
    QRectF frameOfPresentedViewInContainerView() const override
    {
        if (!containerView())
            return {};
        return QRectF(0, containerView()->height() / 2.0, containerView()->width(), containerView()->height() / 2.0);
    }
    void presentationTransitionWillBegin() override
    {
        steps << QStringLiteral("present begin");
        hadCoordinator = transitionCoordinator() != nullptr;
        if (auto* c = transitionCoordinator())
            c->animateAlongside([this] { ++alongside; });
    }
    void presentationTransitionDidEnd(bool completed) override { steps << QStringLiteral("present end %1").arg(completed); }
    void dismissalTransitionWillBegin() override { steps << QStringLiteral("dismiss begin"); }
    void dismissalTransitionDidEnd(bool completed) override { steps << QStringLiteral("dismiss end %1").arg(completed); }
    void preferredContentSizeDidChange(ViewController*) override { steps << QStringLiteral("preferred size"); }
};

class Delegate : public TransitioningDelegate {
public:
    QPointer<HalfPresentation> made;
    QStringList steps;
    // Each call builds a new presentation logging into this delegate's steps; `made` is a
    // QPointer, so it reads null once that presentation is deleted.
    PresentationController* presentationController(ViewController* presented, ViewController*, ViewController*) override
    {
        made = new HalfPresentation(presented, steps);
        return made;
    }
};

class PresentationTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Set before the window is made, so the window is created under the phone profile.
        DeviceProfile::setCurrent(DeviceProfile::phone());
        window = std::make_unique<Window>();
        root = new ViewController(window.get());
        window->setRootViewController(root);
        window->makeKeyAndVisible();
    }

    std::unique_ptr<Window> window;
    ViewController* root = nullptr;
    Delegate delegate;
};

TEST_F(PresentationTest, PresentsWithoutAnimationAtOnceAndDismissesAgain)
{
    // Held by QPointer because the sheet has no parent, so the test can see it deleted after the
    // dismissal.
    QPointer<ViewController> sheet = new ViewController();
    sheet->setModalPresentationStyle(ModalPresentationStyle::custom);
    sheet->setTransitioningDelegate(&delegate);
    bool presented = false;
    // Without animation the frames and relations below are in place when present returns, and no
    // coordinator is offered; the completion is only waited for.
    root->present(sheet, false, [&] { presented = true; });

    ASSERT_TRUE(delegate.made);
    HalfPresentation* presentation = delegate.made;
    EXPECT_FALSE(presentation->hadCoordinator);
    EXPECT_EQ(presentation->presentingViewController(), root); // filled in by the presenter
    QWidget* container = presentation->containerView();
    ASSERT_NE(container, nullptr);
    EXPECT_EQ(container->geometry(), QRect(0, 0, 390, 844));
    EXPECT_EQ(sheet->view()->parentWidget(), container);
    EXPECT_EQ(sheet->view()->geometry(), QRect(0, 422, 390, 422)); // in place at once
    EXPECT_EQ(root->presentedViewController(), sheet);
    EXPECT_EQ(sheet->presentingViewController(), root);
    EXPECT_EQ(sheet->presentationController(), presentation);
    ASSERT_TRUE(testsupport::waitUntil([&] { return presented; }));

    // The preferred size change reaches the presentation's hook, logged after the two presentation
    // steps.
    sheet->setPreferredContentSize(QSizeF(390, 300));
    EXPECT_EQ(presentation->steps, QStringList({"present begin", "present end 1", "preferred size"}));

    window->resize(390, 600); // the container follows the window and lays the sheet out again
    // Half of the new 600-point height gives (0, 300, 390, 300).
    ASSERT_TRUE(testsupport::waitUntil([&] { return sheet->view()->geometry() == QRect(0, 300, 390, 300); }));

    // Guarded because the container is deleted later, after the dismissal completes.
    QPointer<QWidget> containerGuard(container);
    bool dismissed = false;
    sheet->dismiss(false, [&] { dismissed = true; });
    ASSERT_TRUE(containerGuard);
    EXPECT_FALSE(containerGuard->isVisible()) << "a dismissed container takes no taps while it waits to be deleted";
    // With the container hidden, the point (195, 500) in the lower half hits the root's view
    // again.
    EXPECT_EQ(window->childAt(QPoint(195, 500)), root->view());
    // The parentless sheet is deleted together with its container once the dismissal is over.
    ASSERT_TRUE(testsupport::waitUntil([&] { return dismissed && !sheet && !containerGuard; }));
    EXPECT_EQ(root->presentedViewController(), nullptr);
}

TEST_F(PresentationTest, AnimatedTransitionsSlideAndRunAlongsideAnimations)
{
    auto* sheet = new ViewController(root); // owned by its parent: survives the dismissal
    sheet->setModalPresentationStyle(ModalPresentationStyle::custom);
    sheet->setTransitioningDelegate(&delegate);
    bool presented = false;
    // Animated, so the coordinator exists when presentationTransitionWillBegin runs and the
    // alongside block is counted.
    root->present(sheet, true, [&] { presented = true; });
    HalfPresentation* presentation = delegate.made;
    ASSERT_TRUE(presentation);
    EXPECT_TRUE(presentation->hadCoordinator);
    EXPECT_EQ(presentation->alongside, 1);
    testsupport::spin(100ms);
    // A y above 422 means the sheet is still below its final place, partway up.
    EXPECT_GT(sheet->view()->y(), 422); // still sliding up
    ASSERT_TRUE(testsupport::waitUntil([&] { return presented; }));
    EXPECT_EQ(sheet->view()->geometry(), QRect(0, 422, 390, 422));
    // The coordinator is dropped once the transition has finished.
    EXPECT_EQ(presentation->transitionCoordinator(), nullptr);

    root->present(new ViewController(), false); // one at a time: refused
    EXPECT_EQ(root->presentedViewController(), sheet);

    bool dismissed = false;
    // Dismissal asked of the presenter works too; the first test asked the presented sheet.
    root->dismiss(true, [&] { dismissed = true; });
    testsupport::spin(100ms);
    EXPECT_GT(sheet->view()->y(), 422); // sliding down
    ASSERT_TRUE(testsupport::waitUntil([&] { return dismissed; }));
    EXPECT_EQ(sheet->presentingViewController(), nullptr);
    EXPECT_EQ(sheet->view()->parentWidget(), nullptr);
    EXPECT_FALSE(sheet->view()->isVisible());
    EXPECT_FALSE(delegate.made); // let go after the dismissal
    // The whole run, logged through the delegate's list because the presentation itself is gone.
    EXPECT_EQ(delegate.steps, QStringList({"present begin", "present end 1", "dismiss begin", "dismiss end 1"}));

    // A dismissal with nothing presented just completes.
    bool nothing = false;
    root->dismiss(true, [&] { nothing = true; });
    EXPECT_TRUE(testsupport::waitUntil([&] { return nothing; }));
}

TEST_F(PresentationTest, FullScreenByDefaultAndGoneWithItsPresenter)
{
    // The presenter has no parent; its view is put into the window by hand.
    auto* presenter = new ViewController();
    auto* presenterView = presenter->view();
    presenterView->setParent(window.get());
    presenterView->show();
    QPointer<ViewController> screen = new ViewController();
    // No presentation style is set, so the default covers the whole 390 x 844.
    presenter->present(screen, false);
    ASSERT_NE(screen->presentationController(), nullptr);
    QPointer<QWidget> container = screen->presentationController()->containerView();
    EXPECT_EQ(screen->view()->geometry(), QRect(0, 0, 390, 844));
    // Deleting the presenter takes the presented controller and its container with it, as both
    // QPointers show.
    delete presenter;
    EXPECT_FALSE(screen);
    EXPECT_FALSE(container);
}

TEST_F(PresentationTest, ARefusedPresentationStillCompletesAndFreesWhatItWasGiven)
{
    QPointer<ViewController> sheet = new ViewController();
    root->present(sheet, false);
    ASSERT_EQ(root->presentedViewController(), sheet);
    auto* other = new ViewController();
    other->view();
    other->view()->setParent(window.get());

    // The first two rows differ only in ownership: a refused controller with no parent is deleted,
    // one with a parent is left to it. The third asks `other` to present the sheet that root
    // presents already.
    const struct {
        const char* name;
        ViewController* presenter;
        ViewController* asked;
        bool freed;
    } rows[] = {
        {"the presenter presents already; no parent", root, new ViewController(), true},
        {"the presenter presents already; a parent keeps it", root, new ViewController(window.get()), false},
        {"it is presented elsewhere already", other, sheet, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Taken before the call, since the refused controller may be deleted.
        QPointer<ViewController> asked = row.asked;
        int completions = 0;
        row.presenter->present(row.asked, false, [&] { ++completions; });
        EXPECT_EQ(completions, 0) << "never inside the call";
        ASSERT_TRUE(testsupport::waitUntil([&] { return completions == 1; }));
        // A further spin shows the completion is not run a second time.
        testsupport::spin(20ms);
        EXPECT_EQ(completions, 1);
        EXPECT_EQ(asked.isNull(), row.freed);
        EXPECT_EQ(root->presentedViewController(), sheet);
        EXPECT_EQ(sheet->presentingViewController(), root);
    }
    // `other` has no parent, so it is deleted by hand.
    delete other;
}

} // namespace
