/*
 * Tests where a popover presentation places its content. Table cases on a tablet give a source
 * rectangle, permitted directions and a preferred size, and expect an arrow direction and a frame.
 * The same request on a phone adapts to full screen. Further tests check that only the popover
 * style creates a popover controller. They also check that the arrow takes the colour of the
 * content edge it meets. Taps inside the panel reach the content. A tap outside reaches nothing
 * below and closes the popover unless the shouldDismiss callback returns false.
 */
#include "kit/Button.h"
#include "kit/PopoverPresentationController.h"
#include "kit/ViewController.h"
#include "kit/ViewSupport.h"
#include "kit/Window.h"

#include "Rendering.h"
#include "TestSupport.h"
#include "TouchDriver.h"

#include <QDir>

#include <gtest/gtest.h>

using kit::ArrowDirection;

namespace {

// One placement case. Rectangles are in window coordinates, and the presented frame is compared
// per coordinate within one point.
struct Case {
    const char* name;
    kit::DeviceProfile profile;
    QRect source;                         // in the window
    kit::ArrowDirections permitted;
    QSizeF preferred;                     // empty: the default size
    std::optional<ArrowDirection> arrow;  // none: adapted to full screen
    QRectF frame;                         // of the presented view, in the window
};

TEST(PopoverTest, AnchorsBesideItsSourceOnATabletAndCoversThePhone)
{
    const auto tablet = kit::DeviceProfile::tablet(); // 820 x 1180, insets top 24, bottom 20
    const auto phone = kit::DeviceProfile::phone();
    const qreal arrow = kit::PopoverPresentationController::arrowHeight;
    // Frames are worked from the default 375 x 600 panel and a 10-point screen margin. A 44-point
    // source at x 400 has its centre at 422, so a centred panel starts at 422 - 187.5, arrowHeight
    // below the source bottom at 144. At x 780 a 300-wide panel would pass the edge and is pulled
    // back to 820 - 10 - 300. A left arrow puts the panel right of the source at 144 +
    // arrowHeight, centred on y 522. A right arrow leaves only 100 - arrowHeight - 10 of width.
    const Case cases[] = {
        {"below a source near the top", tablet, {400, 100, 44, 44}, kit::anyArrowDirection, {},
         ArrowDirection::up, {422 - 187.5, 144 + arrow, 375, 600}},
        {"above a source near the bottom", tablet, {400, 1000, 44, 44}, kit::anyArrowDirection, {},
         ArrowDirection::down, {422 - 187.5, 1000 - arrow - 600, 375, 600}},
        {"kept inside the margins", tablet, {780, 100, 30, 30}, kit::anyArrowDirection, {300, 200},
         ArrowDirection::up, {820 - 10 - 300, 130 + arrow, 300, 200}},
        {"to the right when only left is permitted", tablet, {100, 500, 44, 44}, ArrowDirection::left, {300, 200},
         ArrowDirection::left, {144 + arrow, 522 - 100, 300, 200}},
        {"shrunk where the only side is too small", tablet, {100, 500, 44, 44}, ArrowDirection::right, {300, 200},
         ArrowDirection::right, {10, 522 - 100, 100 - arrow - 10, 200}},
        {"full screen on a phone", phone, {100, 100, 44, 44}, kit::anyArrowDirection, {300, 200},
         std::nullopt, {0, 0, 390, 844}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The profile is global and is set before the window so the window takes that device's
        // size. After the loop it is set back to the phone.
        kit::DeviceProfile::setCurrent(c.profile);
        kit::Window window;
        kit::ViewController root;
        window.setRootViewController(&root);
        window.makeKeyAndVisible();
        auto* source = new QWidget(root.view());
        source->setGeometry(c.source);
        kit::layoutIfNeeded(&window);

        QPointer<kit::ViewController> popover = new kit::ViewController();
        popover->setModalPresentationStyle(kit::ModalPresentationStyle::popover);
        popover->setPreferredContentSize(c.preferred);
        // Setting the popover style first is what makes popoverPresentationController return a
        // controller to configure before presenting.
        kit::PopoverPresentationController* presentation = popover->popoverPresentationController();
        ASSERT_NE(presentation, nullptr);
        presentation->setSourceView(source);
        presentation->setPermittedArrowDirections(c.permitted);
        bool presented = false;
        root.present(popover, false, [&] { presented = true; });
        ASSERT_TRUE(testsupport::waitUntil([&] { return presented; }));

        EXPECT_EQ(popover->presentationController(), presentation);
        EXPECT_EQ(presentation->arrowDirection(), c.arrow);
        // A missing arrow direction goes with a full-screen adaptation, and the reverse.
        EXPECT_EQ(presentation->adaptsToFullScreen(), !c.arrow.has_value());
        const QRectF frame = kit::frameIn(popover->view(), &window);
        EXPECT_NEAR(frame.x(), c.frame.x(), 1);
        EXPECT_NEAR(frame.y(), c.frame.y(), 1);
        EXPECT_NEAR(frame.width(), c.frame.width(), 1);
        EXPECT_NEAR(frame.height(), c.frame.height(), 1);

        bool dismissed = false;
        root.dismiss(false, [&] { dismissed = true; });
        // Waits until the popover is also deleted, so the next case starts with nothing presented.
        ASSERT_TRUE(testsupport::waitUntil([&] { return dismissed && popover.isNull(); }));
    }
    kit::DeviceProfile::setCurrent(phone);
}

// The popover controller is null until the popover style is set. It is then made once, returned
// again on later calls, and permits any arrow direction by default.
TEST(PopoverTest, OnlyThePopoverStyleHasAPopoverPresentation)
{
    kit::ViewController controller;
    EXPECT_EQ(controller.popoverPresentationController(), nullptr);
    controller.setModalPresentationStyle(kit::ModalPresentationStyle::popover);
    kit::PopoverPresentationController* popover = controller.popoverPresentationController();
    ASSERT_NE(popover, nullptr);
    EXPECT_EQ(controller.popoverPresentationController(), popover) << "made once and kept for configuring";
    EXPECT_EQ(popover->permittedArrowDirections(), kit::anyArrowDirection);
}

// Content with a dark background and a red band along its top.
class DarkContent : public kit::ViewController {
public:
    static inline const QColor background{0x18, 0x1E, 0x24};
    static inline const QColor band{0xD0, 0x2B, 0x29};

protected:
    // The 44-point band spans the top of the 375-wide default panel, so an upward arrow meets it.
    QWidget* loadView() override
    {
        auto* view = new kit::View();
        view->setBackgroundColor(background);
        auto* top = new kit::View(view);
        top->setBackgroundColor(band);
        top->setGeometry(0, 0, 375, 44);
        return view;
    }
};

bool near(const QColor& a, const QColor& b)
{
    // Two colours count as the same when every channel differs by less than 8.
    return std::abs(a.red() - b.red()) < 8 && std::abs(a.green() - b.green()) < 8 && std::abs(a.blue() - b.blue()) < 8;
}

TEST(PopoverTest, ATapOutsideClosesItUnlessThePresenterSaysNoAndItsArrowHasThePanelsColour)
{
    kit::DeviceProfile::setCurrent(kit::DeviceProfile::tablet());
    kit::Window window;
    kit::ViewController root;
    window.setRootViewController(&root);
    window.makeKeyAndVisible();
    auto* source = new kit::Button(root.view());
    source->setGeometry(400, 100, 44, 44);
    int sourceTaps = 0;
    QObject::connect(source, &kit::Control::touchUpInside, [&] { ++sourceTaps; });
    kit::layoutIfNeeded(&window);

    QPointer<DarkContent> content = new DarkContent();
    content->setModalPresentationStyle(kit::ModalPresentationStyle::popover);
    kit::PopoverPresentationController* popover = content->popoverPresentationController();
    popover->setSourceView(source);
    bool presented = false;
    root.present(content, false, [&] { presented = true; });
    ASSERT_TRUE(testsupport::waitUntil([&] { return presented; }));
    // A source near the top of the tablet gets an upward arrow, so the arrow lies between the
    // button's bottom and the panel.
    ASSERT_EQ(popover->arrowDirection(), ArrowDirection::up);
    const QRectF panel = kit::frameIn(content->view(), &window);

    // The arrow, between the source's bottom edge and the panel, in the colour of the band it meets.
    const QImage picture = kittest::render(&window, 2);
    EXPECT_TRUE(picture.save(QDir(testsupport::outputDir()).filePath(QStringLiteral("popover-arrow.png"))));
    // A third of the arrow height above the panel, on the source's centre line x = 422, lies
    // inside the arrow. The point is doubled for the render scale.
    const QPointF inArrow(422, panel.top() - kit::PopoverPresentationController::arrowHeight / 3);
    const QColor arrow = picture.pixelColor((inArrow * 2).toPoint());
    EXPECT_TRUE(near(arrow, DarkContent::band)) << "the arrow is " << arrow.name().toStdString();
    // Two arrow heights to the side lies outside the arrow, so the band colour must not appear
    // there.
    const QPointF besideArrow(422 + 2 * kit::PopoverPresentationController::arrowHeight, inArrow.y());
    EXPECT_FALSE(near(picture.pixelColor((besideArrow * 2).toPoint()), DarkContent::band)) << "beside the arrow";

    kittest::TouchDriver touch(&window);
    // Each tap first moves the driver's clock on by a second. It then spins past the transition
    // duration so that any dismissal has finished before the checks.
    const auto tapAt = [&](const QPointF& point) {
        touch.advance(std::chrono::seconds(1));
        touch.tap(point);
        testsupport::spin(kit::ViewController::transitionDuration + std::chrono::milliseconds(100));
    };
    tapAt(panel.center());
    EXPECT_EQ(root.presentedViewController(), content) << "a tap in the panel is the content's";

    int asked = 0;
    // Asked once per tap outside. Returning false keeps the popover presented.
    popover->setShouldDismiss([&asked] {
        ++asked;
        return false;
    });
    const QPointF onSource = kittest::TouchDriver::inWindow(source, QRectF(source->rect()).center());
    tapAt(onSource);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(root.presentedViewController(), content) << "the presenter said no";

    // An empty callback removes the refusal, so the next outside tap dismisses.
    popover->setShouldDismiss({});
    tapAt(onSource);
    EXPECT_TRUE(testsupport::waitUntil([&] { return content.isNull(); })) << "closed by the tap outside";
    EXPECT_EQ(root.presentedViewController(), nullptr);
    // Both taps on the source landed outside the popover, and neither reached the button.
    EXPECT_EQ(sourceTaps, 0) << "the taps outside the popover reach nothing below it";
    kit::DeviceProfile::setCurrent(kit::DeviceProfile::phone());
}

} // namespace
