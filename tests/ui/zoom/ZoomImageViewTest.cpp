/*
 * Tests for the zoomable image view against a local image server, run through the fixture's
 * on-screen 375 x 600 view. The fixture's loadAndWait sets an address and waits for the load to
 * settle, shownBitmap reads back the displayed image, and didLoadCount counts completion
 * callbacks. The tests cover the fresh view's look, fitting and centring of a loaded image, zoom
 * limits, pinch, Ctrl+wheel and drag input, relayout after a resize, failed and cancelled loads,
 * replacement and repeated loads, progress bar values, and destruction during a load.
 */
#include "ZoomImageViewFixture.h"

#include "TestSupport.h"

#include "kit/ActivityIndicator.h"
#include "kit/ImageView.h"
#include "kit/ProgressView.h"
#include "kit/ZoomingScrollView.h"
#include "ui/Colors.h"

#include <QApplication>
#include <QPointingDevice>
#include <QTest>
#include <QWheelEvent>

using namespace std::chrono_literals;

namespace {

// Compares each edge value separately within `tolerance`, so a failure names the exact coordinate
// that is off rather than a whole rectangle.
void expectRect(const QRectF& actual, const QRectF& expected, qreal tolerance = 1e-9)
{
    EXPECT_NEAR(actual.x(), expected.x(), tolerance);
    EXPECT_NEAR(actual.y(), expected.y(), tolerance);
    EXPECT_NEAR(actual.width(), expected.width(), tolerance);
    EXPECT_NEAR(actual.height(), expected.height(), tolerance);
}

void expectPoint(const QPointF& actual, const QPointF& expected, qreal tolerance = 1e-9)
{
    EXPECT_NEAR(actual.x(), expected.x(), tolerance);
    EXPECT_NEAR(actual.y(), expected.y(), tolerance);
}

} // namespace

TEST_F(ZoomImageViewTest, ANewViewIsDarkWithAnEmptyBarAtTheTopAndATurningSpinner)
{
    // A default-constructed view outside the fixture, used only to check its frame; every other
    // check uses the fixture's sized view.
    ui::ZoomImageView plain;
    EXPECT_EQ(plain.geometry().size(), QSize(0, 0)) << "the plain initialiser gives a zero frame";

    EXPECT_EQ(view->backgroundColor(), ui::Colors::nearBlack());
    EXPECT_TRUE(view->clipsToBounds());
    EXPECT_FALSE(view->url());

    EXPECT_EQ(view->scrollView()->geometry(), QRect(0, 0, 375, 600));
    EXPECT_EQ(view->scrollView()->minimumZoomScale(), 1);
    EXPECT_EQ(view->scrollView()->maximumZoomScale(), 6);
    EXPECT_EQ(view->scrollView()->delegate() != nullptr, true);
    EXPECT_EQ(view->imageView()->parentWidget(), view->scrollView()->contentView());
    EXPECT_EQ(view->imageView()->contentMode(), kit::ContentMode::scaleAspectFit);

    const kit::ProgressView* bar = view->progressBar();
    EXPECT_EQ(bar->geometry(), QRect(0, 0, 375, 3));
    EXPECT_TRUE(bar->isVisible());
    EXPECT_EQ(bar->progress(), 0);
    EXPECT_EQ(bar->tintColor(), ui::Colors::darkRed());

    const kit::ActivityIndicator* spinner = view->activityIndicator();
    EXPECT_TRUE(spinner->isAnimating());
    EXPECT_TRUE(spinner->isVisible());
    EXPECT_EQ(spinner->color(), QColor(Qt::white));
    EXPECT_EQ(spinner->style(), kit::ActivityIndicator::Style::medium);
    EXPECT_TRUE(spinner->hidesWhenStopped());
    EXPECT_EQ(spinner->size(), QSize(20, 20));
    // The 20 x 20 spinner is centred in 375 x 600, so its ideal left edge is 177.5, which an
    // integer widget position cannot hit; hence the half-point tolerance.
    expectPoint(QRectF(spinner->geometry()).center(), QPointF(187.5, 300), 0.5);

    // Stacking: the bar and the spinner lie above the scroll view.
    const QObjectList children = view->children();
    // Qt paints later siblings above earlier ones, so a lower index in children() means the widget
    // is drawn beneath.
    EXPECT_LT(children.indexOf(view->scrollView()), children.indexOf(view->progressBar()));
    EXPECT_LT(children.indexOf(view->scrollView()), children.indexOf(view->activityIndicator()));
}

TEST_F(ZoomImageViewTest, ALoadedImageIsCroppedAndFittedIntoTheScrollView)
{
    loadAndWait("/photo.png");

    // The 1000 x 800 source shows as 1000 x 760, with 40 rows cropped away before display.
    EXPECT_EQ(shownBitmap().size(), QSize(1000, 760));
    EXPECT_EQ(view->imageView()->image()->scale(), 1);
    // Fitting 1000 x 760 into 375 x 600: the width limits, giving scale 0.375 and height 285, and
    // (600 - 285) / 2 = 157.5 centres it vertically.
    expectRect(view->scrollView()->zoomViewFrame(), QRectF(0, 157.5, 375, 285));
    EXPECT_EQ(view->scrollView()->contentSize(), QSizeF(375, 285));
    EXPECT_EQ(view->imageView()->geometry(), QRect(0, 158, 375, 285)) << "the widget sits at the frame rounded";

    EXPECT_FALSE(view->activityIndicator()->isAnimating());
    EXPECT_FALSE(view->activityIndicator()->isVisible());
    EXPECT_TRUE(view->progressBar()->isHidden());
    // Waits a little longer so a second, late completion callback would show up in the count.
    testsupport::spin(50ms);
    EXPECT_EQ(didLoadCount, 1);
}

TEST_F(ZoomImageViewTest, ZoomingCentresTheImageAndStaysWithinOneToSixTimes)
{
    loadAndWait("/photo.png");
    kit::ZoomingScrollView* scroll = view->scrollView();

    scroll->setZoomScale(2);
    EXPECT_EQ(scroll->zoomScale(), 2);
    EXPECT_EQ(scroll->contentSize(), QSizeF(750, 570));
    // Horizontally at the content's middle, vertically 15 points below it.
    expectPoint(scroll->zoomViewCenter(), QPointF(375, 300));
    // At 2x the content is 750 x 570, shorter than the 600-point view, so it is centred with (600
    // - 570) / 2 = 15 above it.
    expectRect(scroll->zoomViewFrame(), QRectF(0, 15, 750, 570));

    const struct {
        const char* name;
        qreal asked;
        qreal expected;
    } rows[] = {{"above the maximum", 10, 6}, {"below the minimum", 0.2, 1}, {"inside", 3, 3}, {"not a number", qQNaN(), 3}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        scroll->setZoomScale(row.asked);
        EXPECT_EQ(scroll->zoomScale(), row.expected);
        EXPECT_NEAR(scroll->contentSize().width(), 375 * row.expected, 1e-9);
        EXPECT_NEAR(scroll->contentSize().height(), 285 * row.expected, 1e-9);
    }

    // Back at 1x the image is in the middle of the view again.
    scroll->setZoomScale(1);
    expectRect(scroll->zoomViewFrame(), QRectF(0, 157.5, 375, 285));
}

TEST_F(ZoomImageViewTest, TheUserZoomsWithPinchAndCtrlWheelAndPansWithoutBouncing)
{
    loadAndWait("/photo.png");
    kit::ZoomingScrollView* scroll = view->scrollView();
    QWindow* window = view->windowHandle();
    ASSERT_TRUE(window);

    // Two fingers spread from 100 to 400 points apart: 4x.
    QPointingDevice* touchscreen = QTest::createTouchDevice();
    // The fingers start 100 points apart (y 100 to 200) and end 400 apart (y 50 to 450), a 4x
    // spread that gives content 375 x 4 = 1500 wide.
    QTest::touchEvent(window, touchscreen).press(0, QPoint(187, 100)).press(1, QPoint(187, 200));
    QTest::touchEvent(window, touchscreen).move(0, QPoint(187, 50)).move(1, QPoint(187, 450));
    QTest::touchEvent(window, touchscreen).release(0, QPoint(187, 50)).release(1, QPoint(187, 450));
    EXPECT_NEAR(scroll->zoomScale(), 4, 1e-9);
    EXPECT_NEAR(scroll->contentSize().width(), 1500, 1e-9);

    // Spreading far more stops at 6x; pinching far in stops at 1x.
    QTest::touchEvent(window, touchscreen).press(0, QPoint(180, 290)).press(1, QPoint(190, 310));
    // About 22 points apart spreading to about 695 gives a ratio near 31, far above the maximum,
    // so the zoom clamps at 6.
    QTest::touchEvent(window, touchscreen).move(0, QPoint(0, 0)).move(1, QPoint(370, 590));
    QTest::touchEvent(window, touchscreen).release(0, QPoint(0, 0)).release(1, QPoint(370, 590));
    EXPECT_EQ(scroll->zoomScale(), 6);
    QTest::touchEvent(window, touchscreen).press(0, QPoint(10, 10)).press(1, QPoint(360, 580));
    // From about 669 points apart down to about 14 shrinks the zoom far below 1, so it clamps at
    // the minimum.
    QTest::touchEvent(window, touchscreen).move(0, QPoint(180, 295)).move(1, QPoint(190, 305));
    QTest::touchEvent(window, touchscreen).release(0, QPoint(180, 295)).release(1, QPoint(190, 305));
    EXPECT_EQ(scroll->zoomScale(), 1);

    // Ctrl + wheel zooms around the pointer.
    const QPointF pointer(187.5, 300);
    // A vertical angle delta of 462 with Ctrl held; the test only requires the resulting zoom to
    // land within 0.01 of 2.
    QWheelEvent wheel(pointer, view->mapToGlobal(pointer), QPoint(), QPoint(0, 462), Qt::NoButton, Qt::ControlModifier,
        Qt::NoScrollPhase, false);
    QApplication::sendEvent(scroll, &wheel);
    EXPECT_NEAR(scroll->zoomScale(), 2, 0.01);

    // A drag far past the content's corner stops at the edge: no bounce, no overscroll.
    scroll->setZoomScale(3);
    // At 3x the content is 1125 x 855 in a 375 x 600 view, so the largest offset is (750, 255).
    const QPointF most = scroll->maximumContentOffset();
    EXPECT_NEAR(most.x(), 375 * 3 - 375, 1e-9);
    EXPECT_NEAR(most.y(), 285 * 3 - 600, 1e-9);
    QTest::mousePress(window, Qt::LeftButton, {}, QPoint(300, 500));
    QTest::mouseMove(window, QPoint(200, 400));
    const QPointF partway = scroll->contentOffset();
    // Dragging far up-left would push the offset past its maximum; it must stop exactly at `most`.
    // Dragging far down-right must stop exactly at the origin.
    QTest::mouseMove(window, QPoint(-2000, -2000));
    EXPECT_EQ(scroll->contentOffset(), most);
    QTest::mouseMove(window, QPoint(3000, 3000));
    EXPECT_EQ(scroll->contentOffset(), QPointF(0, 0));
    QTest::mouseRelease(window, Qt::LeftButton, {}, QPoint(3000, 3000));
    // Checked after release: the first small move must have panned at all, otherwise the clamping
    // checks prove nothing.
    EXPECT_NE(partway, QPointF(0, 0));
    EXPECT_EQ(scroll->zoomScale(), 3) << "panning does not zoom";
}

TEST_F(ZoomImageViewTest, TheLayoutPassFitsTheImageAgainAfterAResize)
{
    loadAndWait("/photo.png");
    view->resize(600, 375);
    // 1000 x 760 in 600 x 375: the height limits.
    const qreal width = 1000.0 * 375 / 760;
    expectRect(view->scrollView()->zoomViewFrame(), QRectF((600 - width) / 2, 0, width, 375), 1e-9);
    EXPECT_NEAR(view->scrollView()->contentSize().width(), width, 1e-9);
    // The bar is laid out again too, keeping the full new width and its 3-point height.
    EXPECT_EQ(view->progressBar()->geometry(), QRect(0, 0, 600, 3));
}

TEST_F(ZoomImageViewTest, FailedLoadsClearTheImageStopTheSpinnerAndStillReport)
{
    const char* paths[] = {"/missing.png", "/page.html", "/huge.jpg"};
    for (const char* path : paths) {
        SCOPED_TRACE(path);
        // Each path first shows a good image, so the failure has to actively clear it, not just
        // leave the view empty.
        loadAndWait("/photo.png");
        ASSERT_FALSE(shownBitmap().isNull());
        const int before = didLoadCount;

        loadAndWait(path);
        // Gives a duplicate completion callback time to arrive before the count is checked.
        testsupport::spin(30ms);
        EXPECT_EQ(didLoadCount, before + 1) << "exactly once";
        EXPECT_FALSE(view->imageView()->image());
        EXPECT_FALSE(view->activityIndicator()->isAnimating());
        EXPECT_FALSE(view->activityIndicator()->isVisible());
        EXPECT_TRUE(view->progressBar()->isHidden());
    }
}

TEST_F(ZoomImageViewTest, WritingNoAddressCancelsTheLoadAndLeavesSpinnerAndBar)
{
    loadAndWait("/photo.png");
    // The slow image arrives in six parts 150 ms apart, so it is still loading when the address is
    // cleared below.
    view->setUrl(server.url("/slow.png"));
    ASSERT_TRUE(testsupport::waitUntil([&] { return view->progressBar()->progress() > 0; }));
    const float progress = view->progressBar()->progress();

    view->setUrl(std::nullopt);
    EXPECT_FALSE(view->imageView()->image());
    // Clearing the address during a load leaves the spinner turning and the bar frozen at its last
    // value. That differs from clearing a shown image, checked after this.
    testsupport::spin(1200ms); // longer than the slow reply takes
    EXPECT_EQ(didLoadCount, 1) << "the cancelled load never completes";
    EXPECT_FALSE(view->imageView()->image());
    EXPECT_TRUE(view->activityIndicator()->isAnimating());
    EXPECT_FALSE(view->progressBar()->isHidden());
    EXPECT_EQ(view->progressBar()->progress(), progress);

    // Writing none on a shown image clears it and leaves the stopped spinner and hidden bar.
    loadAndWait("/photo.png");
    view->setUrl(std::nullopt);
    EXPECT_FALSE(view->imageView()->image());
    EXPECT_FALSE(view->activityIndicator()->isAnimating());
    EXPECT_TRUE(view->progressBar()->isHidden());
}

TEST_F(ZoomImageViewTest, ANewerAddressReplacesTheOlderLoad)
{
    // The slow load is well under way before the newer address is set.
    view->setUrl(server.url("/slow.png"));
    ASSERT_TRUE(testsupport::waitUntil([&] { return view->progressBar()->progress() > 0; }));
    loadAndWait("/other.png");
    testsupport::spin(1200ms);
    // Only the newer load reports; the older, slower reply must neither call back nor replace the
    // image when it would have finished.
    EXPECT_EQ(didLoadCount, 1);
    // 600 x 400 shows as 600 x 380, the same one-twentieth crop of the height as the photo.
    EXPECT_EQ(shownBitmap().size(), QSize(600, 380));
    EXPECT_EQ(shownBitmap().pixelColor(500, 300), QColor(Qt::green));
    EXPECT_FALSE(view->activityIndicator()->isAnimating());
}

TEST_F(ZoomImageViewTest, WritingTheSameAddressAgainLoadsAgainWithoutResettingTheZoom)
{
    loadAndWait("/photo.png");
    view->scrollView()->setZoomScale(2);
    // Setting the current address again restarts a load: the spinner turns, the bar shows and
    // resets to zero, but the zoom is kept.
    view->setUrl(view->url());
    EXPECT_TRUE(view->activityIndicator()->isAnimating());
    EXPECT_FALSE(view->progressBar()->isHidden());
    EXPECT_EQ(view->progressBar()->progress(), 0);
    ASSERT_TRUE(testsupport::waitUntil([&] { return didLoadCount == 2; }));
    EXPECT_EQ(view->scrollView()->zoomScale(), 2);
    // Only one request reaches the server for the two loads.
    EXPECT_EQ(server.requestCount("/photo.png"), 1) << "the second load comes from the cache";
}

TEST_F(ZoomImageViewTest, TheBarFollowsTheBytesAndStaysWithinZeroToOne)
{
    struct Row {
        const char* path;
        bool announced;
    };
    for (const Row& row : {Row{"/slow.png", true}, Row{"/chunked.png", false}}) {
        SCOPED_TRACE(row.path);
        QList<float> seen;
        const int before = didLoadCount;
        view->setUrl(server.url(row.path));
        // Samples the bar on every poll until the load completes, so `seen` records its whole
        // history.
        ASSERT_TRUE(testsupport::waitUntil([&] {
            seen.append(view->progressBar()->progress());
            return didLoadCount > before;
        }));
        for (float value : seen) {
            EXPECT_GE(value, 0);
            EXPECT_LE(value, 1);
        }
        const bool sawPartial = std::any_of(seen.begin(), seen.end(), [](float v) { return v > 0 && v < 1; });
        // A partial value strictly between 0 and 1 appears only when the reply announces its
        // length.
        EXPECT_EQ(sawPartial, row.announced) << "a reply without a length leaves the bar empty until it ends";
        // Sorted samples mean the bar never moves backwards during a load.
        EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
    }
}

TEST_F(ZoomImageViewTest, AViewDestroyedWhileLoadingCallsNothing)
{
    view->setUrl(server.url("/slow.png"));
    ASSERT_TRUE(testsupport::waitUntil([&] { return view->progressBar()->progress() > 0; }));
    // Destroys the view while the slow reply is still arriving; the spin then outlasts the reply,
    // and the counter must stay at zero.
    view.reset();
    testsupport::spin(1200ms);
    EXPECT_EQ(didLoadCount, 0);
}
