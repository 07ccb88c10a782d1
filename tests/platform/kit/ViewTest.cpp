/*
 * Tests for kit's View and Window that check behaviour through the public helpers and by sampling
 * pixels of images made with kittest::render. The tests cover several areas: the accessibility
 * identifier is the object name, alpha is clamped and drives mouse transparency, and background,
 * rounded corners, borders and clipping are painted. Layout passes are counted by a subclass that
 * overrides layoutSubviews, safe-area insets are measured against the window of the current
 * DeviceProfile, and one key window is tracked at a time. DeviceProfile::setCurrent is
 * process-wide, so the tests that depend on it set the profile themselves.
 */
#include "kit/View.h"
#include "kit/ViewSupport.h"
#include "kit/Window.h"

#include "Rendering.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

using namespace kit;
using kittest::render;

namespace {

TEST(ViewTest, AccessibilityIdentifierIsTheObjectName)
{
    View view;
    // A fresh view has no identifier, and std::nullopt rather than an empty string is the unset
    // value; setting nullopt again empties objectName.
    EXPECT_EQ(accessibilityIdentifier(&view), std::nullopt);
    setAccessibilityIdentifier(&view, QStringLiteral("slider"));
    EXPECT_EQ(view.objectName(), QStringLiteral("slider"));
    EXPECT_EQ(accessibilityIdentifier(&view), QStringLiteral("slider"));
    setAccessibilityIdentifier(&view, std::nullopt);
    EXPECT_TRUE(view.objectName().isEmpty());
    EXPECT_EQ(accessibilityIdentifier(&view), std::nullopt);
}

TEST(ViewTest, AlphaIsClampedAndANearlyInvisibleViewLetsTouchesThrough)
{
    View view;
    EXPECT_EQ(alpha(&view), 1.0);
    // Alpha 0 makes the view transparent for mouse events. Values above 1 clamp to 1 (7 becomes
    // 1.0), and NaN also ends as 1.0, and either way the view takes touches again.
    setAlpha(&view, 0);
    EXPECT_EQ(view.alpha(), 0.0);
    EXPECT_TRUE(view.testAttribute(Qt::WA_TransparentForMouseEvents));
    setAlpha(&view, 7);
    EXPECT_EQ(view.alpha(), 1.0);
    EXPECT_FALSE(view.testAttribute(Qt::WA_TransparentForMouseEvents));
    setAlpha(&view, std::numeric_limits<qreal>::quiet_NaN());
    EXPECT_EQ(view.alpha(), 1.0);

    // A view that was made transparent on purpose stays so.
    View ghost;
    // The attribute is set by hand before any alpha change, and the test expects setAlpha(…, 1) to
    // leave it set, so raising alpha must not clear transparency it did not itself add.
    ghost.setAttribute(Qt::WA_TransparentForMouseEvents);
    setAlpha(&ghost, 0);
    setAlpha(&ghost, 1);
    EXPECT_TRUE(ghost.testAttribute(Qt::WA_TransparentForMouseEvents));
}

TEST(ViewTest, PaintsBackgroundRoundedCornersAndBorder)
{
    View view;
    view.resize(40, 30);
    view.setBackgroundColor(QColor(10, 20, 30));
    view.setCornerRadius(8);
    view.setBorderWidth(1);
    view.setBorderColor(Qt::white);
    // With radius 8, pixel (0, 0) falls outside the rounded shape, so its alpha is 0. The 1-point
    // border is drawn inside the 40 x 30 bounds, so rows 0 and 29 are white.
    const QImage all = render(&view);
    EXPECT_EQ(qAlpha(all.pixel(0, 0)), 0);             // cut corner
    EXPECT_EQ(all.pixelColor(20, 15), QColor(10, 20, 30)); // inside
    EXPECT_EQ(all.pixelColor(20, 0), QColor(Qt::white));   // border, inside the bounds
    EXPECT_EQ(all.pixelColor(20, 29), QColor(Qt::white));

    // Only the top corners are rounded now, so the bottom-left pixel (0, 29) is square and shows
    // the border colour.
    view.setMaskedCorners(Corner::topLeft | Corner::topRight);
    const QImage top = render(&view);
    EXPECT_EQ(qAlpha(top.pixel(0, 0)), 0);
    EXPECT_EQ(top.pixelColor(0, 29), QColor(Qt::white)); // square bottom corner keeps its border
}

TEST(ViewTest, ClippingToRoundedBoundsCutsSubviews)
{
    View view;
    view.resize(40, 40);
    view.setCornerRadius(10);
    auto* inner = new View(&view);
    inner->setBackgroundColor(Qt::red);
    inner->setGeometry(0, 0, 40, 40);
    // Without clipping, the red subview covers (0, 0) even though the parent's corners are rounded
    // with radius 10; turning clipping on cuts it there to alpha 0.
    EXPECT_EQ(render(&view).pixelColor(0, 0), QColor(Qt::red));
    view.setClipsToBounds(true);
    EXPECT_EQ(qAlpha(render(&view).pixel(0, 0)), 0);
}

TEST(ViewTest, LayoutPassRunsAfterResizeAndOnRequest)
{
    struct Counting : View {
        int passes = 0;
        void layoutSubviews() override { ++passes; }
    } view;
    // The count is read after show(), since showing may already run passes. The resize must add at
    // least one pass, and layoutIfNeeded must then add exactly one more.
    view.show();
    const int before = view.passes;
    view.resize(120, 80);
    EXPECT_GT(view.passes, before);
    const int afterResize = view.passes;
    view.layoutIfNeeded();
    EXPECT_EQ(view.passes, afterResize + 1);
}

TEST(ViewTest, SafeAreaInsetsOfAViewAreTheWindowsWhereTheyOverlap)
{
    // The phone profile is 390 x 844 with insets 47 at the top and 34 at the bottom. The view
    // spanning y 20 to 120 overlaps the top inset by 47 − 20 = 27 and misses the bottom one (which
    // starts at 810), giving (0, 27, 0, 0). Its safe rect is (0, 27, 390, 100 − 27 = 73). The
    // middle view touches neither inset.
    DeviceProfile::setCurrent(DeviceProfile::phone());
    Window window;
    EXPECT_EQ(window.size(), QSize(390, 844));
    EXPECT_EQ(window.idiom(), Idiom::phone);
    EXPECT_EQ(window.safeAreaInsets(), QMarginsF(0, 47, 0, 34));
    auto* top = new View(&window);
    top->setGeometry(0, 20, 390, 100);
    EXPECT_EQ(safeAreaInsets(top), QMarginsF(0, 27, 0, 0));
    auto* middle = new View(&window);
    middle->setGeometry(10, 300, 100, 100);
    EXPECT_EQ(safeAreaInsets(middle), QMarginsF());
    EXPECT_EQ(safeAreaRect(top), QRectF(0, 27, 390, 73));
    QWidget plain;
    // A plain QWidget outside any Window gets zero insets.
    EXPECT_EQ(safeAreaInsets(&plain), QMarginsF());
}

TEST(ViewTest, KeyWindowAndProfiles)
{
    {
        // named() returns an optional profile, dereferenced here; an unknown name such as "watch"
        // gives std::nullopt.
        DeviceProfile::setCurrent(*DeviceProfile::named(QStringLiteral("tablet")));
        Window tablet;
        EXPECT_EQ(tablet.idiom(), Idiom::tablet);
        EXPECT_EQ(tablet.size(), QSize(820, 1180));
        // Making a second window key takes key status from the first, so only one window is key at
        // a time.
        tablet.makeKey();
        EXPECT_EQ(Window::keyWindow(), &tablet);
        Window other;
        other.makeKeyAndVisible();
        EXPECT_TRUE(other.isKeyWindow());
        EXPECT_FALSE(tablet.isKeyWindow());
    }
    // Both windows were destroyed at the end of the block, and keyWindow() reports nullptr instead
    // of keeping the old pointer.
    EXPECT_EQ(Window::keyWindow(), nullptr); // gone with its window
    EXPECT_EQ(DeviceProfile::named(QStringLiteral("watch")), std::nullopt);
    // Puts the phone profile back so that later tests see it.
    DeviceProfile::setCurrent(DeviceProfile::phone());
}

} // namespace
