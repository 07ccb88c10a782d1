/*
 * Tests the collection view through the paging gallery fixture. The tests cover displayed frames
 * under transforms, cell reuse while scrolling, paging by drag and flick, scrolling to an item,
 * selection by tap through a delegate, layout invalidation inside and outside an animation, and a
 * rendered picture. Most tests change the content offset or drive input with TouchDriver. They
 * then read back the visible index paths, the cells and their geometry. W and H must equal the
 * gallery's default size of 300 by 400.
 */
#include "kit/Animation.h"
#include "kit/CollectionView.h"
#include "kit/CollectionViewDelegate.h"
#include "kit/ViewSupport.h"

#include "CollectionTestSupport.h"
#include "Rendering.h"
#include "TestSupport.h"
#include "TouchDriver.h"

#include <QDir>

#include <gtest/gtest.h>

using namespace kit;
using namespace std::chrono_literals;
using kittest::shownOpacity;
using kittest::CountingCell;
using kittest::PagingGallery;
using kittest::TouchDriver;

namespace {

constexpr qreal W = 300; // page width
constexpr qreal H = 400;

// Allows selecting thumbnails only, and records what it was asked and told.
class Selection : public CollectionViewDelegate {
public:
    // asked logs every path the view asks about, refused or not. selected logs only the paths the
    // view reports as selected.
    std::vector<IndexPath> asked;
    std::vector<IndexPath> selected;
    bool shouldSelectItem(CollectionView*, const IndexPath& path) override
    {
        asked.push_back(path);
        // Refuses section 0, the pages, so only thumbnails can be selected.
        return path.section != 0;
    }
    void didSelectItem(CollectionView*, const IndexPath& path) override { selected.push_back(path); }
};

TEST(CollectionViewTest, DisplayedFrameAppliesTheTransformAboutTheCentre)
{
    struct Row {
        const char* name;
        QTransform transform;
        QRectF expected;
    };
    // Each frame is transformed about its centre (30, 50). A scale of 2 × 0.5 makes it 80 × 30,
    // placed at 30 − 40 = −10 and 50 − 15 = 35. A quarter turn swaps the sides to 60 × 40 at (0,
    // 30).
    const Row rows[] = {
        {"identity", QTransform(), {10, 20, 40, 60}},
        {"translation", QTransform::fromTranslate(-5, 7), {5, 27, 40, 60}},
        {"scale", QTransform::fromScale(2, 0.5), {-10, 35, 80, 30}},
        {"quarter turn", QTransform().rotate(90), {0, 30, 60, 40}},
    };
    for (const Row& row : rows) {
        LayoutAttributes attributes = LayoutAttributes::cell({0, 0}, QRectF(10, 20, 40, 60));
        attributes.transform = row.transform;
        const QRectF shown = attributes.displayedFrame();
        EXPECT_NEAR(shown.x(), row.expected.x(), 1e-9) << row.name;
        EXPECT_NEAR(shown.y(), row.expected.y(), 1e-9) << row.name;
        EXPECT_NEAR(shown.width(), row.expected.width(), 1e-9) << row.name;
        EXPECT_NEAR(shown.height(), row.expected.height(), 1e-9) << row.name;
    }
}

TEST(CollectionViewTest, OnlyTheVisibleElementsHaveViewsWhileScrollingThroughAllPages)
{
    CountingCell::made = 0;
    PagingGallery gallery(500);
    // One page of W per item gives a content width of 500 × 300.
    EXPECT_EQ(gallery.view->contentSize(), QSizeF(500 * W, H));
    int reuses = 0;
    for (int page = 0; page < 500; ++page) {
        SCOPED_TRACE(page);
        gallery.view->setContentOffset(QPointF(page * W, 0));
        ASSERT_EQ(gallery.visible(0), (std::vector<IndexPath>{IndexPath{0, page}}));
        // The thumbnail of the page sits in the middle, with its neighbours 48 points apart: 7 show.
        const std::vector<IndexPath> thumbs = gallery.visible(1);
        ASSERT_FALSE(thumbs.empty());
        EXPECT_LE(thumbs.size(), 7u);
        const CollectionViewCell* centred = gallery.view->cellForItem({1, page});
        ASSERT_NE(centred, nullptr);
        // Thumbnails are 40 wide, so x 130 centres one on 150, the middle of a 300-point page;
        // content coordinates add page × W.
        EXPECT_EQ(centred->x(), 130 + page * W);
        ASSERT_EQ(gallery.view->visibleSupplementaryViews(kittest::PagingStripLayout::cardKind()).size(), 1u);
        // Nothing else exists in view: every shown view is a visible element's.
        EXPECT_EQ(gallery.shownViews(), int(gallery.view->visibleCells().size()) + 1);
    }
    // Half-way between two pages both show.
    gallery.view->setContentOffset(QPointF(10.5 * W, 0));
    // At 10.5 pages, half of page 10 and half of page 11 are on screen.
    EXPECT_EQ(gallery.visible(0), (std::vector<IndexPath>{{0, 10}, {0, 11}}));

    for (CountingCell* cell : gallery.view->contentView()->findChildren<CountingCell*>())
        reuses += cell->reuses;
    EXPECT_LE(CountingCell::made, 12) << "cells are reused, not made for each page";
    // Each page step recycles about one page cell and one thumbnail, so 500 steps give roughly a
    // thousand reuses.
    EXPECT_GT(reuses, 900);
}

TEST(CollectionViewTest, ReusedCellsArePreparedAndGetTheirAttributes)
{
    CountingCell::made = 0;
    PagingGallery gallery(20);
    auto* first = static_cast<CountingCell*>(gallery.view->cellForItem({0, 0}));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->item, 0);
    EXPECT_EQ(first->reuses, 0);
    EXPECT_GE(first->applied, 1);
    EXPECT_EQ(first->reuseIdentifier(), "page");
    EXPECT_EQ(first->geometry(), QRect(0, 0, 300, 400));
    EXPECT_EQ(first->contentView()->geometry(), QRect(0, 0, 300, 400));

    gallery.view->setContentOffset(QPointF(2 * W, 0));
    EXPECT_EQ(gallery.view->cellForItem({0, 0}), nullptr);
    EXPECT_TRUE(first->item == 2 || !first->isVisibleTo(gallery.view->contentView()))
        << "off screen: queued and hidden, or already showing the next page";
    gallery.view->setContentOffset(QPointF(5 * W, 0));
    auto* fifth = static_cast<CountingCell*>(gallery.view->cellForItem({0, 5}));
    ASSERT_NE(fifth, nullptr);
    EXPECT_EQ(fifth->item, 5);
    // Moving from page 2 to page 5 leaves no page cell on screen, so page 5's cell must come from
    // the reuse queue.
    EXPECT_GE(fifth->reuses, 1) << "a page cell came back from the queue";
    EXPECT_EQ(fifth->layoutAttributes().indexPath, (IndexPath{0, 5}));
    // Thumbnails stack above the pages (z-index 1).
    const QWidget* thumb = gallery.view->cellForItem({1, 5});
    ASSERT_NE(thumb, nullptr);
    const auto order = gallery.view->contentView()->children();
    // children() lists views in stacking order, so a later index means higher in the stack.
    EXPECT_GT(order.indexOf(thumb), order.indexOf(fifth));
}

TEST(CollectionViewTest, PagesTurnByDragAndFlick)
{
    PagingGallery gallery(5);
    TouchDriver touch(&gallery.window);
    const struct {
        const char* name;
        bool finger;
        qreal dragX; // leftwards
        std::chrono::milliseconds duration;
        qreal expected;
    } rows[] = {
        {"a slow drag past half a page", false, 170, 600ms, W},
        {"a slow short drag goes back", false, 60, 600ms, W},
        {"a flick goes one page on", false, 40, 20ms, 2 * W},
        {"a flick back", false, -40, 20ms, W},
        {"a finger drags too", true, 200, 0ms, 2 * W},
    };
    // Rows run in order, each starting where the last one ended. 170 is past half a page (150), so
    // the drag reaches page 1. A slow 60 falls back to page 1. A flick of 40 moves one page on to
    // page 2, the flick back returns to page 1, and the finger's 200 reaches page 2.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        touch.advance(1s);
        if (row.finger) {
            touch.fingerDown(1, QPoint(250, 100));
            for (int step = 1; step <= 4; ++step)
                touch.fingerMove(1, QPoint(250 - int(row.dragX) * step / 4, 100));
            testsupport::spin(300ms); // stand still: no flick
            touch.fingerMove(1, QPoint(250 - int(row.dragX), 100));
            touch.fingerUp(1, QPoint(250 - int(row.dragX), 100));
        } else {
            touch.drag(QPointF(250, 100), QPointF(250 - row.dragX, 100), row.duration);
        }
        // The view snaps to a page while decelerating, so the offset is checked only once it has
        // stopped.
        ASSERT_TRUE(testsupport::waitUntil([&] { return !gallery.view->isDecelerating(); }));
        EXPECT_EQ(gallery.view->contentOffset(), QPointF(row.expected, 0));
        EXPECT_EQ(gallery.visible(0), (std::vector<IndexPath>{IndexPath{0, int(row.expected / W)}}));
    }
}

TEST(CollectionViewTest, ScrollsToAnItemCentred)
{
    PagingGallery gallery(500);
    const struct {
        const char* name;
        IndexPath path;
        bool animated;
        qreal expected;
    } rows[] = {
        {"a page", {0, 7}, false, 7 * W},
        {"the last page", {0, 499}, false, 499 * W},
        {"animated", {0, 3}, true, 3 * W},
        {"an item that does not exist changes nothing", {0, 500}, false, 3 * W},
        {"nor does a section that does not exist", {4, 0}, true, 3 * W},
        {"back to the first", {0, 0}, true, 0},
    };
    // Rows share one view, so the rows with missing items are checked against the 3 × W left by
    // the animated row before them. An animation runs only if the offset actually has to change.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        gallery.view->scrollToItem(row.path, ScrollPosition::centeredHorizontally, row.animated);
        EXPECT_EQ(gallery.view->isScrollAnimating(), row.animated && gallery.view->contentOffset().x() != row.expected);
        ASSERT_TRUE(testsupport::waitUntil([&] { return !gallery.view->isScrollAnimating(); }));
        EXPECT_EQ(gallery.view->contentOffset(), QPointF(row.expected, 0));
    }
}

TEST(CollectionViewTest, ATapSelectsWhatTheDelegateAllows)
{
    PagingGallery gallery(5);
    Selection selection;
    gallery.view->setDelegate(&selection);
    TouchDriver touch(&gallery.window);
    // Thumbnail 1 of page 0: x 178 ... 218, y 352 ... 392.
    touch.tap(QPointF(198, 372));
    EXPECT_EQ(selection.selected, (std::vector<IndexPath>{IndexPath{1, 1}}));
    touch.advance(1s);
    // This point is on page 0, so the delegate is asked and refuses.
    touch.tap(QPointF(150, 100));
    EXPECT_EQ(selection.asked.back(), (IndexPath{0, 0}));
    EXPECT_EQ(selection.selected.size(), 1u) << "the page was refused";
    // A drag that starts on a thumbnail scrolls and selects nothing.
    touch.advance(1s);
    touch.drag(QPointF(198, 372), QPointF(100, 372), 600ms);
    EXPECT_EQ(selection.selected.size(), 1u);
    // The drag asks about no path at all, so asked still holds just the two taps.
    EXPECT_EQ(selection.asked.size(), 2u);
    ASSERT_TRUE(testsupport::waitUntil([&] { return !gallery.view->isDecelerating(); }));
    // A finger taps as the mouse does.
    touch.fingerDown(1, QPoint(246, 370));
    touch.fingerUp(1, QPoint(246, 370));
    ASSERT_EQ(selection.selected.size(), 2u);
    EXPECT_EQ(selection.selected.back(), (IndexPath{1, 2}));
    // Clears the delegate before selection, which was declared after the gallery, is destroyed.
    gallery.view->setDelegate(nullptr);
}

TEST(CollectionViewTest, InvalidatingInsideAnAnimationMovesTheViewsWithIt)
{
    PagingGallery gallery(5);
    // A QPointer lets the test notice if the view deletes the cell.
    QPointer<QWidget> thumb = gallery.view->cellForItem({1, 0});
    ASSERT_TRUE(thumb);
    EXPECT_EQ(thumb->y(), 352);

    gallery.layout->thumbnailsHidden = true;
    animate(250ms, [&] { gallery.layout->invalidateLayout(); });
    EXPECT_TRUE(gallery.visible(1).empty()) << "below the edge: no longer an element in view";
    EXPECT_TRUE(thumb->isVisible()) << "it moves away first";
    EXPECT_EQ(thumb->y(), 352) << "and starts where it was";
    testsupport::spin(120ms);
    EXPECT_GT(thumb->y(), 352);
    EXPECT_LT(thumb->y(), 440);
    ASSERT_TRUE(testsupport::waitUntil([&] { return !thumb->isVisible(); }));
    // 440 is 40 points below the bottom edge at H = 400, so the 40-tall thumbnail ends fully out
    // of view.
    EXPECT_EQ(thumb->y(), 440);

    // Coming back, the thumbnails fade in where they belong.
    gallery.layout->thumbnailsHidden = false;
    animate(250ms, [&] { gallery.layout->invalidateLayout(); });
    QWidget* back = gallery.view->cellForItem({1, 0});
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->y(), 352);
    // The thumbnail returning inside the animation starts at its final y but below half opacity,
    // then fades to 1.
    EXPECT_LT(shownOpacity(back), 0.5);
    ASSERT_TRUE(testsupport::waitUntil([&] { return shownOpacity(back) == 1.0; }));

    // Outside an animation the new layout comes with the next layout pass, at once.
    gallery.layout->thumbnailsHidden = true;
    gallery.layout->invalidateLayout();
    // Outside an animation, invalidateLayout only marks the layout as stale, and the visible items
    // change at the next layout pass.
    EXPECT_FALSE(gallery.visible(1).empty());
    gallery.view->layoutIfNeeded();
    EXPECT_TRUE(gallery.visible(1).empty());
    EXPECT_FALSE(back->isVisible());
}

TEST(CollectionViewTest, PictureOfAPagingLayout)
{
    PagingGallery gallery(12, QSize(390, 600));
    gallery.view->setContentOffset(QPointF(3 * 390, 0));
    const QImage picture = kittest::render(&gallery.window, 1.0);
    ASSERT_FALSE(picture.isNull());
    picture.save(QDir(testsupport::outputDir()).filePath(QStringLiteral("collection-view-paging.png")));

    // Page 3 fills the view, its card lies over it and its thumbnail is centred at the bottom.
    const QColor page = QColor::fromHsv(3 * 47 % 360, 120, 200);
    // 3 × 47 = 141, so this is the same hue as the page, at full saturation.
    const QColor thumb = QColor::fromHsv(3 * 47 % 360, 255, 255);
    const QColor left = QColor::fromHsv(2 * 47 % 360, 255, 255);
    EXPECT_EQ(picture.pixelColor(20, 20).rgb(), page.rgb());
    // In a 600-tall view the 40-tall thumbnail row spans 552 … 592, so y 572 is its middle; the
    // neighbour to the left sits one 48-point step away.
    EXPECT_EQ(picture.pixelColor(195, 600 - 28).rgb(), thumb.rgb());
    EXPECT_EQ(picture.pixelColor(195 - 48, 600 - 28).rgb(), left.rgb());
    // y 548 lies between the card and the thumbnail row at 552, so the page colour shows through.
    EXPECT_EQ(picture.pixelColor(195, 600 - 52).rgb(), page.rgb()) << "the gap between the card and the row";
    EXPECT_EQ(picture.pixelColor(195, 600 - 100).rgb(), QColor(30, 30, 30).rgb()) << "the card";
}

} // namespace
