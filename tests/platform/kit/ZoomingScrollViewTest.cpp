#include "kit/ScrollViewDelegate.h"
#include "kit/ZoomingScrollView.h"

#include "TouchDriver.h"

#include <QApplication>
#include <QMouseEvent>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

namespace {

// A 200 x 100 scroll view whose zoom view starts as 200 x 100 at the content's origin.
class ZoomingScrollViewTest : public ::testing::Test, public kit::ScrollViewDelegate {
protected:
    ZoomingScrollViewTest()
    {
        parent.resize(200, 100);
        parent.show();
        scroll = new kit::ZoomingScrollView(&parent);
        scroll->resize(200, 100);
        scroll->show();
        zoomed = new QWidget(scroll->contentView());
        scroll->setDelegate(this);
        scroll->setMinimumZoomScale(1);
        scroll->setMaximumZoomScale(4);
        scroll->setZoomViewFrame(QRectF(0, 0, 200, 100));
        scroll->setContentSize(QSizeF(200, 100));
    }

    QWidget* viewForZooming(kit::ZoomingScrollView*) override { return zoomed; }
    void scrollViewDidZoom(kit::ZoomingScrollView* view) override
    {
        ++didZoomCount;
        lastZoomSeen = view->zoomScale();
    }

    QWidget parent;
    kit::ZoomingScrollView* scroll = nullptr;
    QWidget* zoomed = nullptr;
    int didZoomCount = 0;
    qreal lastZoomSeen = 0;
};

void sendWheel(QWidget* target, const QPointF& at, QPoint angle, Qt::KeyboardModifiers modifiers, bool* accepted = nullptr)
{
    QWheelEvent wheel(at, target->mapToGlobal(at), QPoint(), angle, Qt::NoButton, modifiers, Qt::NoScrollPhase, false);
    wheel.setAccepted(false);
    QApplication::sendEvent(target, &wheel);
    if (accepted)
        *accepted = wheel.isAccepted();
}

} // namespace

TEST_F(ZoomingScrollViewTest, ZoomScalesTheZoomViewAroundTheAnchorAndTellsTheDelegate)
{
    scroll->zoom(2, QPointF(50, 25));
    EXPECT_EQ(didZoomCount, 1);
    EXPECT_EQ(lastZoomSeen, 2) << "the delegate sees the new state";
    EXPECT_EQ(scroll->zoomViewFrame(), QRectF(0, 0, 400, 200));
    EXPECT_EQ(scroll->contentSize(), QSizeF(400, 200));
    EXPECT_EQ(zoomed->geometry(), QRect(0, 0, 400, 200));
    // The content point under (50, 25) stays under it: (50, 25) → (100, 50), offset (50, 25).
    EXPECT_EQ(scroll->contentOffset(), QPointF(50, 25));
    EXPECT_EQ(scroll->contentView()->pos(), QPoint(-50, -25));

    // The same scale again changes nothing and says nothing.
    scroll->zoom(2, QPointF(0, 0));
    EXPECT_EQ(didZoomCount, 1);

    // A frame set while zoomed counts as zoomed: its unzoomed size is frame ÷ scale.
    scroll->setZoomViewFrame(QRectF(10, 0, 300, 100));
    scroll->setZoomScale(1);
    EXPECT_EQ(scroll->zoomViewFrame(), QRectF(0, 0, 150, 50));
}

TEST_F(ZoomingScrollViewTest, OffsetsStayInsideTheContent)
{
    scroll->setContentSize(QSizeF(500, 300));
    const struct {
        const char* name;
        QPointF asked;
        QPointF expected;
    } rows[] = {
        {"inside", {100, 50}, {100, 50}},
        {"past the far corner", {1000, 1000}, {300, 200}},
        {"before the origin", {-20, -5}, {0, 0}},
        {"not a number", {qQNaN(), 10}, {0, 10}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        scroll->setContentOffset(row.asked);
        EXPECT_EQ(scroll->contentOffset(), row.expected);
    }

    // Content smaller than the bounds does not scroll at all.
    scroll->setContentSize(QSizeF(150, 80));
    EXPECT_EQ(scroll->contentOffset(), QPointF(0, 0));
    scroll->setContentOffset(QPointF(10, 10));
    EXPECT_EQ(scroll->contentOffset(), QPointF(0, 0));

    // Shrinking the view keeps the offset valid.
    scroll->setContentSize(QSizeF(500, 300));
    scroll->setContentOffset(QPointF(300, 200));
    scroll->resize(400, 250);
    EXPECT_EQ(scroll->contentOffset(), QPointF(100, 50));
}

TEST_F(ZoomingScrollViewTest, WithoutAZoomViewNothingZooms)
{
    scroll->setDelegate(nullptr);
    scroll->setZoomScale(3);
    EXPECT_EQ(scroll->zoomScale(), 1);
    EXPECT_EQ(didZoomCount, 0);
}

TEST_F(ZoomingScrollViewTest, DragsAndWheelsScrollOnlyWhatCanScroll)
{
    // Nothing to scroll: the press goes on to the parent, the wheel too.
    QTest::mousePress(scroll, Qt::LeftButton, {}, QPoint(50, 50));
    QTest::mouseRelease(scroll, Qt::LeftButton, {}, QPoint(50, 50));
    bool accepted = true;
    sendWheel(scroll, QPointF(50, 50), QPoint(0, -120), Qt::NoModifier, &accepted);
    EXPECT_FALSE(accepted);

    scroll->setContentSize(QSizeF(400, 400));
    QTest::mousePress(scroll, Qt::LeftButton, {}, QPoint(150, 80));
    QTest::mouseMove(scroll, QPoint(100, 40));
    QTest::mouseRelease(scroll, Qt::LeftButton, {}, QPoint(100, 40));
    EXPECT_EQ(scroll->contentOffset(), QPointF(50, 40));

    sendWheel(scroll, QPointF(50, 50), QPoint(0, -120), Qt::NoModifier, &accepted);
    EXPECT_TRUE(accepted);
    EXPECT_EQ(scroll->contentOffset(), QPointF(50, 80));

    // At the edge the wheel is left to the parent.
    scroll->setContentOffset(QPointF(200, 300));
    sendWheel(scroll, QPointF(50, 50), QPoint(0, -120), Qt::NoModifier, &accepted);
    EXPECT_FALSE(accepted);

    // Ctrl + wheel zooms, clamped to the maximum.
    sendWheel(scroll, QPointF(100, 50), QPoint(0, 5000), Qt::ControlModifier);
    EXPECT_EQ(scroll->zoomScale(), 4);
}

TEST_F(ZoomingScrollViewTest, FingersPinchOneAfterTheOtherThenPan)
{
    kittest::TouchDriver touch(&parent);
    // Nothing to scroll yet, but the first finger is taken: a second may come to pinch.
    touch.fingerDown(1, QPoint(50, 50));
    touch.fingerDown(2, QPoint(100, 50));
    touch.fingerMove(2, QPoint(150, 50));
    // 50 → 100 points apart: 2x around the middle, which moved from (75, 50) to (100, 50).
    EXPECT_EQ(scroll->zoomScale(), 2);
    EXPECT_EQ(scroll->contentOffset(), QPointF(75, 50));
    EXPECT_TRUE(scroll->isZooming());
    touch.fingerUp(1, QPoint(50, 50));
    touch.fingerMove(2, QPoint(180, 90));
    EXPECT_EQ(scroll->contentOffset(), QPointF(75, 50)) << "the finger left after a pinch moves nothing";
    touch.fingerUp(2, QPoint(180, 90));
    EXPECT_FALSE(scroll->isZooming());

    touch.fingerDown(1, QPoint(100, 50));
    touch.fingerMove(1, QPoint(60, 30));
    touch.fingerUp(1, QPoint(60, 30));
    EXPECT_EQ(scroll->contentOffset(), QPointF(115, 70));
    EXPECT_EQ(scroll->zoomScale(), 2);
}
