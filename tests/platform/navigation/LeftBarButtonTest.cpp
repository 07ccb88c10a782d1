// The bar button at the leading end of the bar: shown in the back button's place, drawn in its
// own tint (or the bar's), and sending its action on a mouse click.
#include "navigation/Animations.h"
#include "navigation/BarButtonItem.h"
#include "navigation/NavigationBar.h"
#include "navigation/NavigationController.h"
#include "navigation/NavigationItem.h"

#include "kit/Image.h"
#include "kit/Label.h"
#include "kit/ViewSupport.h"
#include "kit/Window.h"

#include "Rendering.h"
#include "TestSupport.h"

#include <QDir>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using namespace nav;

namespace {

// The bar tint, the item's own tint and the bar background differ widely per channel, so near()
// with its default tolerance tells them apart in rendered pixels.
const QColor kBarTint(0x00, 0x7A, 0xFF);
const QColor kOwnTint(0xFF, 0x3B, 0x30);
const QColor kBarColor(0x18, 0x1E, 0x24);

bool near(const QColor& a, const QColor& b, int tolerance = 40)
{
    // Each of red, green and blue may differ by up to tolerance; alpha is not compared.
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance
        && std::abs(a.blue() - b.blue()) <= tolerance;
}

// How many pixels of `area` (points, in the picture's window) are close to `color`.
int pixelsNear(const QImage& image, const QRectF& area, const QColor& color)
{
    // Areas are given in points, but the image holds pixels at its device pixel ratio, which
    // picture() sets to 2. A 10 by 10 point frame therefore becomes 20 by 20 pixels, clipped to
    // the image.
    const qreal scale = image.devicePixelRatio();
    const QRect pixels = QRectF(area.topLeft() * scale, area.size() * scale).toRect() & image.rect();
    int count = 0;
    // QRect's right() and bottom() are the last pixel inside, so the inclusive loops cover the
    // rect exactly.
    for (int y = pixels.top(); y <= pixels.bottom(); ++y)
        for (int x = pixels.left(); x <= pixels.right(); ++x)
            count += near(image.pixelColor(x, y), color) ? 1 : 0;
    return count;
}

class LeftBarButtonTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        setAnimationsEnabled(false);
        kit::DeviceProfile::setCurrent(kit::DeviceProfile::phone());
        window = std::make_unique<kit::Window>();
        auto* root = new kit::ViewController();
        navigationItem(root)->setTitle(QStringLiteral("Root"));
        navigation = new NavigationController(root, window.get());
        // With no background or shadow image, kBarColor is the bar's only fill, which the corner
        // pixel check further down relies on.
        bar()->setBackgroundImage(kit::Image()); // the bar's own colour only, so the tints stand out
        bar()->setShadowImage(kit::Image());
        bar()->setBackgroundColor(kBarColor);
        window->setRootViewController(navigation);
        window->makeKeyAndVisible();

        top = new kit::ViewController();
        navigationItem(top)->setTitle(QStringLiteral("Photos"));
        bool pushed = false;
        // Pushing a second screen gives the bar a back button for the left item to replace. The
        // push reports completion through its callback, which is awaited before layout.
        navigation->pushViewController(top, false, [&] { pushed = true; });
        ASSERT_TRUE(testsupport::waitUntil([&] { return pushed; }));
        kit::layoutIfNeeded(window.get());
    }
    void TearDown() override
    {
        // The navigation controller is detached from the window before the fixture's window is
        // destroyed.
        window->setRootViewController(nullptr);
        setAnimationsEnabled(true);
    }

    NavigationBar* bar() const { return navigation->navigationBar(); }
    QImage picture(const QString& name)
    {
        // Lays the window out, renders it at scale 2 and saves the image in the test output
        // directory. The test fails if saving fails.
        kit::layoutIfNeeded(window.get());
        QImage image = kittest::render(window.get(), 2.0);
        EXPECT_TRUE(image.save(QDir(testsupport::outputDir()).filePath(name)));
        return image;
    }

    std::unique_ptr<kit::Window> window;
    NavigationController* navigation = nullptr;
    kit::ViewController* top = nullptr;
};

TEST_F(LeftBarButtonTest, ShownAtTheLeadingEndInItsOwnTintInsteadOfTheBackButton)
{
    ASSERT_TRUE(bar()->backButton()->isVisible()) << "before: something to go back to";
    auto* done = new BarButtonItem(QStringLiteral("Done"));
    done->setTintColor(kOwnTint);
    auto* plus = new BarButtonItem(*kit::Image::systemSymbol(QStringLiteral("plus")));
    NavigationItem* item = navigationItem(top);
    item->setRightBarButtonItems({plus});
    item->setLeftBarButtonItem(done);

    QWidget* left = bar()->viewFor(done);
    ASSERT_NE(left, nullptr);
    EXPECT_TRUE(left->isVisible());
    EXPECT_FALSE(bar()->backButton()->isVisible()) << "the left button takes the back button's place";
    const QRectF frame = kit::frameIn(left, window.get());
    const qreal rowTop = kit::safeAreaInsets(bar()).top();
    // The item sits 8 points from the leading edge, centred in the bar row below the safe-area
    // inset.
    EXPECT_EQ(frame.left(), 8);
    EXPECT_EQ(frame.center().y(), rowTop + NavigationBar::rowHeight / 2);
    const QRectF title = kit::frameIn(bar()->titleLabel(), window.get());
    EXPECT_GE(title.left(), frame.right()) << "the title keeps clear of it";

    const QImage image = picture(QStringLiteral("navigation-left-bar-button.png"));
    EXPECT_GT(pixelsNear(image, frame, kOwnTint), 10) << "the title in the item's own tint";
    EXPECT_EQ(pixelsNear(image, frame, kBarTint), 0) << "not in the bar's";
    const QRectF plusFrame = kit::frameIn(bar()->viewFor(plus), window.get());
    EXPECT_GT(pixelsNear(image, plusFrame, kBarTint), 10) << "an item without a tint of its own takes the bar's";
    // Point (4, rowTop + 4) lies before the item; doubled for pixels, it must show the bar colour
    // within 4 per channel.
    EXPECT_TRUE(near(image.pixelColor((QPointF(4, rowTop + 4) * 2).toPoint()), kBarColor, 4));

    // A new tint shows at once; an invalid one gives the bar's back; the bar's own tint then applies.
    done->setTintColor(Qt::white);
    EXPECT_GT(pixelsNear(picture(QStringLiteral("navigation-left-bar-button-white.png")), frame, Qt::white), 10);
    done->setTintColor(QColor());
    // With the item's tint cleared, the new bar tint must reach the item, and white must no longer
    // appear there.
    bar()->setTintColor(QColor(0x34, 0xC7, 0x59));
    const QImage barTinted = picture(QStringLiteral("navigation-left-bar-button-bar-tint.png"));
    EXPECT_GT(pixelsNear(barTinted, frame, QColor(0x34, 0xC7, 0x59)), 10);
    EXPECT_EQ(pixelsNear(barTinted, frame, Qt::white), 0);

    // Without it the back button is back.
    item->setLeftBarButtonItem(nullptr);
    EXPECT_TRUE(bar()->backButton()->isVisible());
    EXPECT_EQ(bar()->viewFor(done), nullptr);
}

TEST_F(LeftBarButtonTest, AMouseClickSendsItsActionAndAPressDraggedOffDoesNot)
{
    auto* close = new BarButtonItem(*kit::Image::systemSymbol(QStringLiteral("xmark")));
    close->setTintColor(kOwnTint);
    navigationItem(top)->setLeftBarButtonItem(close);
    QSignalSpy triggered(close, &BarButtonItem::triggered);
    QWidget* left = bar()->viewFor(close);
    ASSERT_NE(left, nullptr);
    EXPECT_GT(pixelsNear(picture(QStringLiteral("navigation-left-bar-symbol.png")), kit::frameIn(left, window.get()),
                         kOwnTint),
              10)
        << "an image item in its own tint";

    // A full click inside sends triggered once, and it must not pop the stack as the back button
    // would.
    QTest::mouseClick(left, Qt::LeftButton, {}, left->rect().center());
    EXPECT_EQ(triggered.count(), 1);
    EXPECT_EQ(navigation->topViewController(), top) << "the item's action, not the back button's";

    // The button is pressed inside, dragged 200 points down and released there. A release outside
    // the item must not send the action.
    QTest::mousePress(left, Qt::LeftButton, {}, left->rect().center());
    QTest::mouseMove(left, left->rect().center() + QPoint(0, 200));
    QTest::mouseRelease(left, Qt::LeftButton, {}, left->rect().center() + QPoint(0, 200));
    EXPECT_EQ(triggered.count(), 1) << "released away from it";
}

} // namespace
