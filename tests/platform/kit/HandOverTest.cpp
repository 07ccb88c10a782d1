/*
 * Checks the hand-over of a press from a page's subview to the paging gallery's scroll view:
 * PagingGallery builds five 300 by 400 pages, and TouchDriver feeds mouse or finger events into
 * its window. Each table row resets the content offset and the first page's counters, advances the
 * driver's clock by a second, drives a tap, a sideways drag or an up-and-down drag, and checks
 * which of the control, the tap recognizer and the scroll view got the gesture. The second test
 * does the same with a page whose zooming scroll view wants every touch, varying zoom scale and
 * finger count.
 */
#include "kit/Control.h"
#include "kit/ScrollView.h"
#include "kit/ScrollViewDelegate.h"
#include "kit/TapGestureRecognizer.h"
#include "kit/ZoomingScrollView.h"

#include "CollectionTestSupport.h"
#include "TestSupport.h"
#include "TouchDriver.h"

#include <gtest/gtest.h>

using namespace kit;
using namespace std::chrono_literals;
using kittest::TouchDriver;

namespace {

// A page with a control in its top quarter (y 0 ... 100) and a view with a tap recognizer below
// it (y 100 ... 200); both record what they get.
class PageWithControls : public kittest::CountingCell {
    Q_OBJECT
public:
    PageWithControls()
        : button(new Control(contentView()))
        , tappable(new View(contentView()))
        , tap([this](TapGestureRecognizer&) { ++taps; })
    {
        // The recognizer's callback counts taps, and it reacts only on `tappable`, the lower band.
        tap.attach(tappable);
        // A hand-over must end the control's press with touchCancel, not touchUpInside, so both
        // outcomes are counted separately.
        connect(button, &Control::touchUpInside, this, [this] { ++upInside; });
        connect(button, &Control::touchCancel, this, [this] { ++cancelled; });
    }
    Control* button;
    View* tappable;
    TapGestureRecognizer tap;
    int upInside = 0;
    int cancelled = 0;
    int taps = 0;

protected:
    void layoutSubviews() override
    {
        CountingCell::layoutSubviews();
        // Set on each layout pass so the bands follow the page's size: the control fills y 0 to
        // 100 and the tappable view y 100 to 200.
        button->setGeometry(0, 0, width(), 100);
        tappable->setGeometry(0, 100, width(), 100);
    }
};

enum class Input { mouse, finger };
enum class Gesture { tap, sideways, upDown };

TEST(HandOverTest, APressASubviewTookBecomesTheScrollViewsDragOncePastTheSlopAcross)
{
    kittest::PagingGallery gallery(5, QSize(300, 400), [] { return new PageWithControls; });
    TouchDriver touch(&gallery.window);

    const struct {
        const char* name;
        Input input;
        qreal y; // 50: the control, 150: the tap recognizer's view
        Gesture gesture;
        int upInside, cancelled, taps;
        bool scrolls;
    } rows[] = {
        {"a click on the control", Input::mouse, 50, Gesture::tap, 1, 0, 0, false},
        {"a mouse drag across from the control", Input::mouse, 50, Gesture::sideways, 0, 1, 0, true},
        {"a mouse drag along the control stays with it", Input::mouse, 50, Gesture::upDown, 1, 0, 0, false},
        {"a finger taps the control", Input::finger, 50, Gesture::tap, 1, 0, 0, false},
        {"a finger drags across from the control", Input::finger, 50, Gesture::sideways, 0, 1, 0, true},
        {"a click on the tappable view", Input::mouse, 150, Gesture::tap, 0, 0, 1, false},
        {"a mouse drag across from the tappable view", Input::mouse, 150, Gesture::sideways, 0, 0, 0, true},
        {"a finger taps the tappable view", Input::finger, 150, Gesture::tap, 0, 0, 1, false},
        {"a finger drags across from the tappable view", Input::finger, 150, Gesture::sideways, 0, 0, 0, true},
        {"a finger drags along the tappable view: no tap, no scroll", Input::finger, 150, Gesture::upDown, 0, 0, 0, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        gallery.view->setContentOffset(QPointF(0, 0));
        auto* page = static_cast<PageWithControls*>(gallery.view->cellForItem({0, 0}));
        ASSERT_NE(page, nullptr);
        page->upInside = page->cancelled = page->taps = 0;
        touch.advance(1s);
        // x 250 lies near the right edge, so a drag 100 points left still ends inside the 300-wide
        // page.
        const QPointF start(250, row.y);
        // Sideways ends 100 points left, up-down 40 points lower, and a tap ends where it began.
        const QPointF end = row.gesture == Gesture::sideways ? QPointF(150, row.y)
            : row.gesture == Gesture::upDown                 ? QPointF(250, row.y + 40)
                                                             : start;
        if (row.input == Input::mouse) {
            touch.press(start);
            // Mouse moves come in four 25-point steps 100 ms apart, so the drag is slow; finger
            // moves below do not advance the clock.
            for (int step = 1; step <= 4; ++step) {
                touch.advance(100ms);
                touch.move(start + (end - start) * step / 4);
            }
        } else {
            touch.fingerDown(1, start.toPoint());
            for (int step = 1; step <= 4; ++step)
                touch.fingerMove(1, (start + (end - start) * step / 4).toPoint());
        }
        // While the pointer is still down the content follows it, or stays.
        EXPECT_EQ(gallery.view->contentOffset().x(), row.scrolls ? 100.0 : 0.0);
        // A scrolling row shows offset 100, the whole distance from the press, so the content
        // follows the pointer from where it went down, slop included.
        EXPECT_EQ(gallery.view->isDragging(), row.scrolls);
        if (row.input == Input::mouse) {
            touch.release(end);
        } else {
            testsupport::spin(150ms); // lifted after standing still: no flick
            touch.fingerUp(1, end.toPoint());
        }
        EXPECT_EQ(page->upInside, row.upInside);
        EXPECT_EQ(page->cancelled, row.cancelled);
        EXPECT_EQ(page->taps, row.taps);
        // The 100-point drag is short and slow, so once deceleration ends the gallery must be back
        // on page 0.
        ASSERT_TRUE(testsupport::waitUntil([&] { return !gallery.view->isDecelerating(); }));
        EXPECT_EQ(gallery.view->contentOffset().x(), 0.0) << "a slow short drag settles back";
    }
}

// A page that is one zoomable picture: its scroll view takes every touch, to pinch with it.
class ZoomablePage : public kittest::CountingCell, private ScrollViewDelegate {
    Q_OBJECT
public:
    ZoomablePage()
        : zoom(new ZoomingScrollView(contentView()))
        , picture(new View(zoom->contentView()))
    {
        picture->setBackgroundColor(Qt::darkGreen);
        // The page is its own delegate so viewForZooming can name `picture`; the destructor clears
        // it because the ScrollViewDelegate base is destroyed before the widget base deletes
        // `zoom`, its child.
        zoom->setDelegate(this);
        zoom->setMaximumZoomScale(4);
    }
    ~ZoomablePage() override { zoom->setDelegate(nullptr); }
    ZoomingScrollView* zoom;
    View* picture;

protected:
    void layoutSubviews() override
    {
        CountingCell::layoutSubviews();
        zoom->setGeometry(rect());
        // Frame and content size are reset only at scale 1, so a layout pass while zoomed does not
        // undo the zoom.
        if (zoom->zoomScale() == 1) {
            zoom->setZoomViewFrame(QRectF(rect()));
            zoom->setContentSize(QSizeF(size()));
        }
    }

private:
    QWidget* viewForZooming(ZoomingScrollView*) override { return picture; }
};

TEST(HandOverTest, AZoomableSubviewKeepsOnlyThePressesItCanUse)
{
    kittest::PagingGallery gallery(5, QSize(300, 400), [] { return new ZoomablePage; });
    TouchDriver touch(&gallery.window);
    const struct {
        const char* name;
        qreal zoomScale;
        int fingers;
        // Only an unzoomed picture under one finger lets the gallery page; zoomed, the drag pans
        // the picture, and with two fingers it pinches.
        bool pages;
    } rows[] = {
        {"a finger drags across the unzoomed picture", 1, 1, true},
        {"a finger drags across the zoomed picture", 2, 1, false},
        {"two fingers pinch the unzoomed picture", 1, 2, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        gallery.view->setContentOffset(QPointF(0, 0));
        auto* page = static_cast<ZoomablePage*>(gallery.view->cellForItem({0, 0}));
        ASSERT_NE(page, nullptr);
        page->zoom->setZoomScale(row.zoomScale);
        touch.advance(1s);
        const QPoint start(250, 200);
        if (row.fingers == 2)
            touch.fingerDown(2, QPoint(100, 200));
        touch.fingerDown(1, start);
        for (int step = 1; step <= 4; ++step)
            touch.fingerMove(1, start - QPoint(25 * step, 0));
        EXPECT_EQ(gallery.view->contentOffset().x(), row.pages ? 100.0 : 0.0);
        EXPECT_EQ(gallery.view->isDragging(), row.pages);
        if (row.fingers == 2) {
            // The pinch closes while already at the smallest scale, so the scale stays near 1
            // while zooming is still reported.
            EXPECT_LT(page->zoom->zoomScale(), 1.01) << "the pinch closed in: the picture stays at its smallest";
            EXPECT_TRUE(page->zoom->isZooming());
            touch.fingerUp(2, QPoint(100, 200));
        }
        touch.fingerUp(1, start - QPoint(100, 0));
        ASSERT_TRUE(testsupport::waitUntil([&] { return !gallery.view->isDecelerating(); }));
        // Scale returns to 1 so a layout pass before the next row resets the picture's frame.
        page->zoom->setZoomScale(1);
    }
}

} // namespace

#include "HandOverTest.moc"
