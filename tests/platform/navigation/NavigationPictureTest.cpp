/*
 * Renders a navigation controller at scale 2, saves the picture to the test output folder and
 * samples pixels. The controller shows a large title, a tinted symbol button and a running spinner
 * on a near-black bar. The checks cover the bar colour, that no shadow line is drawn, the content
 * colour, where white title and symbol pixels land, and that no inline title is drawn. Positions
 * are in points and are scaled by the image's device pixel ratio before pixels are read.
 */
#include "navigation/Animations.h"
#include "navigation/BarButtonItem.h"
#include "navigation/NavigationBar.h"
#include "navigation/NavigationController.h"
#include "navigation/NavigationItem.h"

#include "kit/ActivityIndicator.h"
#include "kit/View.h"
#include "kit/ViewSupport.h"
#include "kit/Window.h"

#include "Rendering.h"
#include "TestSupport.h"

#include <QDir>

#include <gtest/gtest.h>

using namespace nav;

namespace {

// The bar colour. Pixels are compared with it exactly, so it must come through rendering
// unchanged.
const QColor nearBlack(0x18, 0x1E, 0x24);
const QColor content(0xF2, 0xF2, 0xF7);

// True when some pixel of `area` (in points) is close to `color`.
bool anyPixelNear(const QImage& image, const QRectF& area, const QColor& color, int tolerance = 24)
{
    const qreal scale = image.devicePixelRatio();
    const QRect pixels = QRectF(area.topLeft() * scale, area.size() * scale).toRect() & image.rect();
    for (int y = pixels.top(); y <= pixels.bottom(); ++y)
        for (int x = pixels.left(); x <= pixels.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (std::abs(c.red() - color.red()) <= tolerance && std::abs(c.green() - color.green()) <= tolerance
                && std::abs(c.blue() - color.blue()) <= tolerance)
                return true;
        }
    return false;
}

QColor pixelAt(const QImage& image, const QPointF& point)
{
    // Rounds the scaled point to a pixel, so (5, 5) reads pixel (10, 10) at scale 2.
    return image.pixelColor((point * image.devicePixelRatio()).toPoint());
}

TEST(NavigationPictureTest, LargeTitleBarWithButtonsOnADarkTransparentBar)
{
    setAnimationsEnabled(false);
    kit::DeviceProfile::setCurrent(kit::DeviceProfile::phone());
    kit::Window window;
    auto* screen = new kit::ViewController();
    static_cast<kit::View*>(screen->view())->setBackgroundColor(content);
    NavigationItem* item = navigationItem(screen);
    item->setTitle(QStringLiteral("Subscriptions"));
    auto* spinner = new kit::ActivityIndicator();
    spinner->setColor(Qt::white);
    spinner->startAnimating();
    item->setRightBarButtonItems({new BarButtonItem(*kit::Image::systemSymbol(QStringLiteral("xmark"))), new BarButtonItem(spinner)});

    NavigationController navigation(screen);
    NavigationBar* bar = navigation.navigationBar();
    QFont title;
    title.setPixelSize(14);
    QFont large;
    large.setPixelSize(34);
    large.setBold(true);
    bar->setTitleTextAttributes({Qt::white, title});
    bar->setLargeTitleTextAttributes({Qt::white, large});
    bar->setPrefersLargeTitles(true);
    bar->setTintColor(Qt::white);
    // Empty background and shadow images let the bar's own colour fill it and leave no line along
    // its bottom.
    bar->setBackgroundImage(kit::Image()); // transparent: the bar's own colour shows
    bar->setShadowImage(kit::Image());
    bar->setBackgroundColor(nearBlack);
    window.setRootViewController(&navigation);
    window.makeKeyAndVisible();
    kit::layoutIfNeeded(&window);

    const QImage picture = kittest::render(&window, 2.0);
    ASSERT_TRUE(picture.save(QDir(testsupport::outputDir()).filePath(QStringLiteral("navigation-large-title.png"))));

    // Bar bottom in points: the 47-point inset, plus the row, plus the large-title band.
    const qreal barBottom = 47 + NavigationBar::rowHeight + NavigationBar::largeTitleHeight;
    EXPECT_EQ(pixelAt(picture, {5, 5}), nearBlack) << "under the status bar";
    EXPECT_EQ(pixelAt(picture, {5, barBottom - 2}), nearBlack) << "no hairline along the bottom";
    EXPECT_EQ(pixelAt(picture, {195, barBottom + 100}), content);
    // The band starting 44 points below the inset, under the inline row, is where the large title
    // is drawn.
    EXPECT_TRUE(anyPixelNear(picture, QRectF(16, 47 + 44, 200, 52), Qt::white)) << "the large title in white";
    EXPECT_FALSE(anyPixelNear(picture, QRectF(150, 47, 90, 44), Qt::white)) << "no inline title under a large one";
    QWidget* close = bar->viewFor(item->rightBarButtonItems().front());
    ASSERT_NE(close, nullptr);
    EXPECT_TRUE(anyPixelNear(picture, kit::frameIn(close, &window), Qt::white)) << "the close symbol in the tint colour";
    // The spinner's edges are blended, so it is matched with a wider tolerance of 80.
    EXPECT_TRUE(anyPixelNear(picture, kit::frameIn(spinner, &window), Qt::white, 80)) << "the spinner in the bar";
    // The navigation controller is declared after the window and so is destroyed first. The window
    // is therefore detached from it beforehand.
    window.setRootViewController(nullptr);
    setAnimationsEnabled(true);
}

} // namespace
