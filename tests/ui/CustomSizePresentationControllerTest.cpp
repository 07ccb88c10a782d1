/*
 * Tests CustomSizePresentationController, which the transitioning delegate hands out for a custom
 * modal presentation. It pins the presented view to the bottom of the container at a set height
 * over a dimming view, shows Alert banners above the sheet from its displayMessage stream, and
 * dismisses on a tap of the dimming view or a banner. Each test presents a fresh sheet from the
 * window's root controller. The delegate keeps a QPointer to the controller it made. A change to
 * the sheet's preferred content size replaces the starting height. Without a container view, the
 * controller places nothing and drops messages.
 */
#include "ui/Components/CustomSizePresentationController.h"

#include "TestSupport.h"
#include "TouchDriver.h"
#include "UiTestSupport.h"
#include "WrongThreadCall.h"

#include "kit/ViewController.h"
#include "kit/ViewSupport.h"
#include "ui/Colors.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

using namespace std::chrono_literals;
using kittest::TouchDriver;
using ui::CustomSizePresentationController;
using Message = CustomSizePresentationController::Message;
using MessageType = CustomSizePresentationController::MessageType;

namespace {

class SheetDelegate : public kit::TransitioningDelegate {
public:
    // A weak pointer, so tests can reach the controller after presentation without owning it.
    QPointer<CustomSizePresentationController> made;
    kit::PresentationController* presentationController(kit::ViewController* presented, kit::ViewController* presenting,
                                                        kit::ViewController*) override
    {
        // 400 is the starting sheet height.
        made = new CustomSizePresentationController(presented, presenting, 400);
        return made;
    }
};

class SheetTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        root = new kit::ViewController(window.get());
        window->setRootViewController(root);
        // The sheet has no parent until it is presented.
        sheet = new kit::ViewController();
        sheet->setModalPresentationStyle(kit::ModalPresentationStyle::custom);
        sheet->setTransitioningDelegate(&delegate);
    }

    void TearDown() override
    {
        // A presented sheet gets a parent and is freed with it; one that was never adopted is
        // freed here.
        if (sheet && !sheet->parent())
            delete sheet.data();
    }

    CustomSizePresentationController* present(bool animated)
    {
        // The delegate makes the controller during present, so its pointer is ready right after.
        root->present(sheet, animated);
        return delegate.made;
    }

    std::unique_ptr<kit::Window> window = uitest::makeKeyWindow();
    kit::ViewController* root = nullptr;
    QPointer<kit::ViewController> sheet;
    SheetDelegate delegate;
};

using SheetDeathTest = SheetTest;

TEST_F(SheetTest, SheetSitsAlongTheBottomOverTheDimmingLayer)
{
    CustomSizePresentationController* controller = present(false);
    ASSERT_TRUE(controller);
    QWidget* container = controller->containerView();
    ASSERT_TRUE(container);
    // Window height 844 minus the 400-high sheet puts the sheet's top at 444, across the full 390
    // width.
    EXPECT_EQ(controller->frameOfPresentedViewInContainerView(), QRectF(0, 444, 390, 400));
    EXPECT_EQ(sheet->view()->geometry(), QRect(0, 444, 390, 400));
    kit::View* dimming = controller->dimmingView();
    EXPECT_EQ(dimming->parentWidget(), container);
    EXPECT_EQ(container->children().indexOf(dimming), 0); // below everything
    EXPECT_EQ(dimming->geometry(), QRect(0, 0, 390, 844));
    EXPECT_EQ(dimming->backgroundColor(), QColor::fromRgbF(0, 0, 0, 0.7f));
    EXPECT_EQ(kit::alpha(dimming), 1.0); // no transition coordinator: at once
    EXPECT_EQ(uitest::shownOpacity(dimming), 1.0);
    EXPECT_EQ(controller->sizeForChildContentContainer(sheet, QSizeF(390, 844)), QSizeF(390, 400));

    sheet->setPreferredContentSize(QSizeF(390, 300));
    // The preferred height replaces 400 and moves the top to 844-300 = 544 with no animation.
    EXPECT_EQ(controller->height(), 300);
    EXPECT_EQ(sheet->view()->geometry(), QRect(0, 544, 390, 300)); // at once
}

TEST_F(SheetTest, AnimatedPresentationFadesTheDimmingLayerIn)
{
    CustomSizePresentationController* controller = present(true);
    ASSERT_TRUE(controller);
    kit::View* dimming = controller->dimmingView();
    // Sample the layer until it is opaque: on a busy machine a fixed wait can land after the end
    // of the fade, so the test looks for any step in between instead.
    bool seenBetween = false;
    ASSERT_TRUE(testsupport::waitUntil(
        [&] {
            const double opacity = uitest::shownOpacity(dimming);
            seenBetween = seenBetween || (opacity > 0.0 && opacity < 1.0);
            return opacity == 1.0;
        },
        2s));
    EXPECT_TRUE(seenBetween);
    EXPECT_EQ(sheet->view()->geometry(), QRect(0, 444, 390, 400));
}

TEST_F(SheetTest, MessagesShowAboveTheSheetOnTheirSchedules)
{
    CustomSizePresentationController* controller = present(false);
    ASSERT_TRUE(controller);
    kit::View* dimming = controller->dimmingView();
    QElapsedTimer clock;
    clock.start();
    controller->displayMessage().onNext(Message{MessageType::failure(QStringLiteral("Failed")), QStringLiteral("sheet.failure")});
    controller->displayMessage().onNext(Message{MessageType::success(QStringLiteral("Done")), std::nullopt});
    // Banners go into the dimming view, which covers the whole container.
    const QList<ui::AlertView*> shown = uitest::banners(dimming);
    ASSERT_EQ(shown.size(), 2);
    QPointer<ui::AlertView> failure = shown[0];
    QPointer<ui::AlertView> success = shown[1];
    EXPECT_EQ(kit::accessibilityIdentifier(failure), QStringLiteral("sheet.failure"));
    EXPECT_EQ(failure->backgroundColor(), ui::Colors::brightRed());
    EXPECT_EQ(success->backgroundColor(), ui::Colors::nearBlack());
    EXPECT_EQ(failure->x(), 20);
    EXPECT_EQ(failure->width(), 350);
    // The banner's bottom edge is 16 above the sheet's top at 444.
    EXPECT_EQ(failure->geometry().bottom() + 1, 444 - 16);

    sheet->setPreferredContentSize(QSizeF(390, 300)); // the banners follow the sheet
    ASSERT_TRUE(testsupport::waitUntil([&] { return failure->geometry().bottom() + 1 == 544 - 16; }));

    ASSERT_TRUE(testsupport::waitUntil([&] { return !success; }, 4s));
    // 2750 and 5750 match a 500 ms fade-in and a 250 ms fade-out around 2 s and 5 s of display.
    EXPECT_NEAR(clock.elapsed(), 2750, 150);
    ASSERT_TRUE(testsupport::waitUntil([&] { return !failure; }, 5s));
    EXPECT_NEAR(clock.elapsed(), 5750, 150);
}

TEST_F(SheetTest, TapOnTheDimmingLayerOrABannerDismisses)
{
    CustomSizePresentationController* controller = present(false);
    ASSERT_TRUE(controller);
    TouchDriver touch(window.get());
    // (195,600) lies inside the sheet, which spans y 444 to 844.
    touch.tap(QPointF(195, 600)); // on the sheet itself: stays
    testsupport::spin(50ms);
    EXPECT_EQ(root->presentedViewController(), sheet);

    controller->displayMessage().onNext(Message{MessageType::failure(QStringLiteral("Tap me")), std::nullopt});
    ui::AlertView* banner = uitest::banners(controller->dimmingView()).value(0);
    ASSERT_TRUE(banner);
    // Waits until the banner has fully faded in before tapping it.
    ASSERT_TRUE(testsupport::waitUntil([&] { return kit::alpha(banner) == 1.0 && uitest::shownOpacity(banner) == 1.0; }));
    // Converts the banner's centre into window coordinates for the touch.
    touch.tap(TouchDriver::inWindow(banner, QPointF(banner->width() / 2.0, banner->height() / 2.0)));
    ASSERT_TRUE(testsupport::waitUntil([&] { return !sheet; }, 2s)); // dismissed, animated, and let go
    EXPECT_EQ(root->presentedViewController(), nullptr);
}

TEST_F(SheetTest, DimmingTapDismissesAnimated)
{
    CustomSizePresentationController* controller = present(false);
    ASSERT_TRUE(controller);
    QPointer<kit::View> dimming = controller->dimmingView();
    // (195,200) is above the sheet, on the dimming view.
    TouchDriver(window.get()).tap(QPointF(195, 200));
    testsupport::spin(100ms);
    ASSERT_TRUE(sheet); // still on its way out
    // After 100 ms the dimming is still fading and the sheet still sliding down, which shows that
    // the dismissal animates.
    EXPECT_LT(uitest::shownOpacity(dimming), 1.0);
    EXPECT_GT(sheet->view()->y(), 444);
    ASSERT_TRUE(testsupport::waitUntil([&] { return !sheet && !dimming; }, 2s));
}

TEST_F(SheetTest, WithoutAContainerNothingIsPlacedAndMessagesAreDropped)
{
    // Built directly and never presented, so it has no container view; every call below must be a
    // no-op.
    CustomSizePresentationController controller(sheet, root, 400);
    EXPECT_EQ(controller.frameOfPresentedViewInContainerView(), QRectF());
    controller.displayMessage().onNext(Message{MessageType::failure(QStringLiteral("Nowhere")), std::nullopt});
    EXPECT_TRUE(uitest::banners(controller.dimmingView()).isEmpty());
    sheet->setPreferredContentSize(QSizeF(390, 100));
    controller.preferredContentSizeDidChange(sheet);
    // The height stays 400 because the preferred-size change is ignored without a container.
    EXPECT_EQ(controller.height(), 400);
    controller.presentationTransitionWillBegin();
    controller.dismissalTransitionWillBegin();
    controller.containerViewWillLayoutSubviews();
}

TEST_F(SheetTest, MessageAfterTheDismissalIsDropped)
{
    CustomSizePresentationController* controller = present(false);
    ASSERT_TRUE(controller);
    // The copy of the subject can still be fed after the controller is gone.
    auto subject = controller->displayMessage(); // outlives the controller
    bool dismissed = false;
    root->dismiss(false, [&] { dismissed = true; });
    ASSERT_TRUE(testsupport::waitUntil([&] { return dismissed; }));
    // The late message must show nowhere, including the key window.
    subject.onNext(Message{MessageType::success(QStringLiteral("Late")), std::nullopt});
    testsupport::spin(50ms);
    EXPECT_TRUE(uitest::banners(window.get()).isEmpty());
}

// displayMessage must be fed on the main thread: a message from another thread stops the program.
TEST_F(SheetDeathTest, AMessageFedOffTheMainThreadStopsTheProgram)
{
    CustomSizePresentationController* controller = present(false);
    ASSERT_TRUE(controller);
    auto subject = controller->displayMessage();
    const Message message{MessageType::failure(QStringLiteral("From afar")), std::nullopt};
    // The abort message must name the controller's show method as the call made off the main
    // thread.
    testsupport::expectEachStopsTheProgram({
        {"message from a worker thread", [&] { testsupport::onWorkerThread([&] { subject.onNext(message); }); },
         "CustomSizePresentationController::show.* must run on the main thread"},
    });
}

} // namespace
