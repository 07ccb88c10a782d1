// Renders the slider while a thumb is dragged, both toasts and the bottom sheet to PNG files for a
// person to look at (under the build folder's test-output), and checks a few pixels of each.
#include "ui/Components/Alert.h"
#include "ui/Components/CustomSizePresentationController.h"
#include "ui/Components/DrawView.h"
#include "ui/Components/Slider.h"

#include "TestSupport.h"
#include "Rendering.h"
#include "TouchDriver.h"
#include "UiTestSupport.h"

#include "kit/Anchors.h"
#include "kit/GradientView.h"
#include "kit/ViewController.h"
#include "kit/ViewSupport.h"
#include "ui/Colors.h"
#include "ui/Fonts.h"

#include <QDir>

#include <gtest/gtest.h>

using namespace std::chrono_literals;
using kittest::TouchDriver;
using uitest::near;

namespace {

// Every picture is rendered at 2 pixels per point, and pixel() multiplies by this to turn points
// into pixels.
constexpr qreal scale = 2.0;

// A colourful backdrop standing in for the map.
void paintBackdrop(kit::Window* window)
{
    // A diagonal gradient of three colours behind everything, so blurred and dimmed parts have
    // something visible beneath them.
    auto* map = new kit::GradientView(window);
    map->setColors({QColor(0xA8, 0xD5, 0xE2), QColor(0xF2, 0xEF, 0xE6), QColor(0xB7, 0xD9, 0x9C)});
    map->setStartPoint(QPointF(0, 0));
    map->setEndPoint(QPointF(1, 1));
    map->setGeometry(window->rect());
    map->show();
}

QString save(const QImage& image, const QString& name)
{
    // A failed save only fails this expectation; the path is returned either way.
    const QString path = QDir(testsupport::outputDir()).filePath(name);
    EXPECT_TRUE(image.save(path)) << path.toStdString();
    return path;
}

// The pixel at a point (in points) of a picture rendered at `scale`.
QColor pixel(const QImage& image, QPointF point)
{
    // For example, the point (10.3, 20) becomes (20.6, 40) and then the pixel (21, 40).
    return image.pixelColor((point * scale).toPoint());
}

class PicturesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ui::Fonts::registerFonts();
        paintBackdrop(window.get());
    }

    std::unique_ptr<kit::Window> window = uitest::makeKeyWindow();
};

TEST_F(PicturesTest, SliderWhileDragging)
{
    // The range spans 174 years on a 335-point slider, as in SliderTest.
    auto* slider = new ui::Slider(1826, 2000, window.get());
    slider->setGeometry(27, 700, 335, 64);
    slider->show();
    kit::layoutIfNeeded(slider);
    ui::DrawView* draw = slider->drawView();
    TouchDriver touch(window.get());
    // Presses on the lower thumb's centre, converted from draw-view to window coordinates.
    const QPointF start = TouchDriver::inWindow(draw, draw->position(1826));
    touch.press(start);
    // 60 points × 174 years / 255 points of drag scale ≈ 40.9, about 41 years, so the lower bound
    // becomes 1826 + 41 = 1867.
    touch.move(start + QPointF(60, 0));
    ASSERT_TRUE(draw->shouldDrawLowerYear());
    const qint64 lower = draw->leftBound();
    EXPECT_EQ(lower, 1867);

    // Only the slider is rendered. The points below are draw-view positions, which SliderTest
    // shows sits at (0, 0) and covers the whole slider.
    const QImage image = kittest::render(slider, scale);
    save(image, QStringLiteral("slider-dragging.png"));
    const QPointF lowerThumb = draw->position(lower);
    const QPointF upperThumb = draw->position(2000);
    // The dragged lower thumb takes the colour of its year within 1826 to 2000. The untouched
    // upper thumb stays yellow.
    EXPECT_TRUE(near(pixel(image, lowerThumb), ui::Colors::colorForYear(lower, 1826, 2000), 2));
    EXPECT_TRUE(near(pixel(image, upperThumb), ui::Colors::yellow(), 2));
    EXPECT_TRUE(near(pixel(image, upperThumb + QPointF(8.8, 0)), ui::Colors::nearBlack(), 6)); // the dark rim
    const QRectF bubble = draw->bubbleRect(lower);
    // Two points inside the bubble's left edge is its dark fill.
    EXPECT_TRUE(near(pixel(image, QPointF(bubble.left() + 2, bubble.center().y())), ui::Colors::nearBlack(), 2));
    int white = 0; // the year's digits, white on the bubble
    // Samples every half point, one pixel at scale 2, along the bubble's middle, keeping 4 points
    // from each end. More than two near-white samples count as the digits.
    for (qreal x = bubble.left() + 4; x < bubble.right() - 4; x += 0.5)
        white += near(pixel(image, QPointF(x, bubble.center().y())), Qt::white, 40) ? 1 : 0;
    EXPECT_GT(white, 2);
    // The scale line runs from red to yellow across the blurred background.
    const QPointF lineStart = QPointF(23, 44), lineEnd = QPointF(312, 44);
    EXPECT_TRUE(near(pixel(image, lineStart), ui::Colors::red(), 12));
    EXPECT_TRUE(near(pixel(image, lineEnd), ui::Colors::yellow(), 12));
    // The finger is lifted only after the picture is taken, so the bubble is still drawn in it.
    touch.release(start + QPointF(60, 0));
}

TEST_F(PicturesTest, Toasts)
{
    auto* screen = new kit::View(window.get());
    // The screen view fills the window through edge anchors and hosts the success toast.
    kit::place(screen).edges(window.get());
    auto* button = new kit::View(screen);
    button->setGeometry(170, 300, 50, 50);
    button->setBackgroundColor(ui::Colors::darkRed());
    kit::layoutIfNeeded(window.get());
    ui::Alert::showFailure(QStringLiteral("The archive did not answer. Check your connection and try again."),
                           ui::Alert::Position::top(), nullptr, std::nullopt, 3);
    ui::Alert::showSuccess(QStringLiteral("Added to favourites"), ui::Alert::Position::under(button), screen,
                           std::nullopt, 3);
    ui::AlertView* failure = uitest::banners(window.get()).value(0);
    ui::AlertView* success = uitest::banners(screen).value(0);
    ASSERT_TRUE(failure && success);
    // The banners fade in through their opacity effect; the test waits up to 2 seconds for both to
    // be fully opaque.
    ASSERT_TRUE(testsupport::waitUntil([&] { return uitest::shownOpacity(failure) == 1.0 && uitest::shownOpacity(success) == 1.0; }, 2s));

    const QImage image = kittest::render(window.get(), scale);
    save(image, QStringLiteral("toasts.png"));
    const QRectF f = failure->geometry();
    const QRectF s = success->geometry();
    // 63 is 16 below the 47-point top safe-area inset, and 366 is 16 below the button's bottom
    // edge at 350.
    EXPECT_EQ(f.top(), 63);
    EXPECT_EQ(s.top(), 366);
    EXPECT_TRUE(near(pixel(image, QPointF(f.left() + 8, f.center().y())), ui::Colors::brightRed(), 1));
    EXPECT_TRUE(near(pixel(image, QPointF(s.left() + 8, s.center().y())), ui::Colors::nearBlack(), 1));
    // A quarter point inside the left edge is the white border.
    EXPECT_TRUE(near(pixel(image, QPointF(s.left() + 0.25, s.center().y())), Qt::white, 10)); // the border
    // Two points left of the banner is the backdrop, far from bright red.
    EXPECT_FALSE(near(pixel(image, QPointF(f.left() - 2, f.center().y())), ui::Colors::brightRed(), 30)); // outside
}

// Hands out a CustomSizePresentationController made with 400. The QPointer lets the test both
// reach it and see whether it still exists.
class SheetDelegate : public kit::TransitioningDelegate {
public:
    QPointer<ui::CustomSizePresentationController> made;
    kit::PresentationController* presentationController(kit::ViewController* presented, kit::ViewController* presenting,
                                                        kit::ViewController*) override
    {
        made = new ui::CustomSizePresentationController(presented, presenting, 400);
        return made;
    }
};

TEST_F(PicturesTest, BottomSheetWithAMessage)
{
    auto* root = new kit::ViewController(window.get());
    window->setRootViewController(root);
    SheetDelegate delegate;
    auto* sheet = new kit::ViewController();
    // The custom style makes present() ask the transitioning delegate for its presentation
    // controller.
    sheet->setModalPresentationStyle(kit::ModalPresentationStyle::custom);
    sheet->setTransitioningDelegate(&delegate);
    static_cast<kit::View*>(sheet->view())->setBackgroundColor(Qt::white);
    // Presenting without animation means `made` is already set when present() returns.
    root->present(sheet, false);
    ASSERT_TRUE(delegate.made);
    // A failure message pushed into the controller comes out as a banner on its dimming view.
    delegate.made->displayMessage().onNext({ui::CustomSizePresentationController::MessageType::failure(
                                                QStringLiteral("This place could not be shown")),
                                            std::nullopt});
    ui::AlertView* banner = uitest::banners(delegate.made->dimmingView()).value(0);
    ASSERT_TRUE(banner);
    ASSERT_TRUE(testsupport::waitUntil([&] { return uitest::shownOpacity(banner) == 1.0; }, 2s));

    const QImage image = kittest::render(window.get(), scale);
    save(image, QStringLiteral("sheet.png"));
    EXPECT_TRUE(near(pixel(image, QPointF(195, 600)), Qt::white, 1)); // the sheet
    const QColor dimmed = pixel(image, QPointF(10, 200));
    // The dimmed backdrop must be darker than the plain gradient but not black.
    EXPECT_LT(dimmed.lightness(), 90); // the backdrop under 70 % black
    EXPECT_GT(dimmed.lightness(), 30);
    const QRectF b = banner->geometry();
    EXPECT_EQ(b.bottom(), 428);
    EXPECT_TRUE(near(pixel(image, QPointF(b.left() + 8, b.center().y())), ui::Colors::brightRed(), 1));
}

} // namespace
