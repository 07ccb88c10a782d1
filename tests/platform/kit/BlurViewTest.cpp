#include "kit/BlurView.h"
#include "kit/Window.h"
#include "kit/ViewSupport.h"

#include "Rendering.h"

#include <QImage>

#include <gtest/gtest.h>

using namespace kit;
using kittest::render;

namespace {

int grey(const QColor& c) { return (c.red() + c.green() + c.blue()) / 3; }

TEST(BlurViewTest, BlursWhatLiesBeneathButNotWhatLiesAbove)
{
    View window;
    window.resize(200, 100);
    window.setBackgroundColor(Qt::white);
    auto* dark = new View(&window); // beneath the blur: the left half is black
    dark->setBackgroundColor(Qt::black);
    dark->setGeometry(0, 0, 100, 100);
    auto* blur = new BlurView(BlurStyle::regular, &window);
    blur->setGeometry(0, 0, 200, 100);
    auto* above = new View(&window); // above the blur: stays sharp
    above->setBackgroundColor(Qt::red);
    above->setGeometry(0, 0, 10, 10);
    window.show();

    const QImage image = render(&window);
    const int farLeft = grey(image.pixelColor(20, 50));
    const int nearEdge = grey(image.pixelColor(97, 50));
    const int farRight = grey(image.pixelColor(180, 50));
    EXPECT_LT(farLeft, nearEdge);
    EXPECT_LT(nearEdge, farRight);
    EXPECT_GT(nearEdge - farLeft, 10); // the edge is smeared, not sharp
    EXPECT_GT(farRight - nearEdge, 10);
    EXPECT_GT(farLeft, 80);            // under a light veil
    EXPECT_EQ(image.pixelColor(5, 5), QColor(Qt::red));
}

TEST(BlurViewTest, ContentViewFillsItAndItsCornersAreCut)
{
    View window;
    window.resize(100, 100);
    window.setBackgroundColor(Qt::black);
    auto* blur = new BlurView(BlurStyle::regular, &window);
    blur->setGeometry(10, 10, 80, 40);
    blur->setCornerRadius(8);
    blur->setClipsToBounds(true);
    layoutIfNeeded(&window);
    EXPECT_EQ(blur->contentView()->geometry(), QRect(0, 0, 80, 40));
    const QImage image = render(&window);
    EXPECT_EQ(image.pixelColor(10, 10), QColor(Qt::black)); // the cut corner shows what is beneath
    EXPECT_GT(grey(image.pixelColor(50, 30)), 60);          // the veil inside
}

TEST(BlurViewTest, BlurImageSmoothsAnEdgeAndLeavesFlatAreasAlone)
{
    QImage image(40, 1, QImage::Format_ARGB32_Premultiplied);
    for (int x = 0; x < 40; ++x)
        image.setPixelColor(x, 0, x < 20 ? Qt::black : Qt::white);
    blurImage(image, 6);
    EXPECT_EQ(image.pixelColor(0, 0), QColor(Qt::black));
    EXPECT_EQ(image.pixelColor(39, 0), QColor(Qt::white));
    EXPECT_GT(grey(image.pixelColor(19, 0)), 40);
    EXPECT_LT(grey(image.pixelColor(20, 0)), 215);
    QImage empty;
    blurImage(empty, 5); // nothing to do, no harm
}

} // namespace

TEST(BlurViewTest, TheVeilFollowsTheWindowsInterfaceStyle)
{
    kit::Window window;
    window.resize(120, 60);
    window.setBackgroundColor(Qt::white);
    auto* blur = new BlurView(BlurStyle::regular, &window);
    blur->setGeometry(10, 10, 100, 40);
    window.show();

    const int light = grey(render(&window).pixelColor(60, 30));
    window.setInterfaceStyle(InterfaceStyle::dark);
    const int dark = grey(render(&window).pixelColor(60, 30));
    EXPECT_GT(light, 200); // white under a light veil stays light
    EXPECT_LT(dark, 120);  // and turns dim under a dark one, so white symbols read on it
}
