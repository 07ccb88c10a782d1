/*
 * Checks the flow layout against a square-grid delegate. Grid supplies the item size, insets and
 * spacings. Shown builds a window and a flow-layout collection view that uses Grid as its
 * delegate, fills it with a snapshot of consecutively numbered items per section, and reads item
 * frames back from the layout. One test compares those frames with column arithmetic at several
 * widths. The other drags through ten thousand items and checks that cells exist only for the rows
 * on screen.
 */
#include "kit/CollectionView.h"
#include "kit/CollectionViewDelegateFlowLayout.h"
#include "kit/CollectionViewFlowLayout.h"
#include "kit/DiffableDataSource.h"
#include "kit/View.h"

#include "TestSupport.h"
#include "TouchDriver.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numeric>

using namespace kit;
using namespace std::chrono_literals;

namespace {

using DataSource = DiffableDataSource<int, int>;

// A square grid: `columns` items of side (width − 16 × (columns − 1) − 32) ÷ columns per row,
// 16 points apart, sections inset 16 at the top, left and right.
class Grid : public CollectionViewDelegateFlowLayout {
public:
    explicit Grid(int columns)
        : m_columns(columns)
    {
    }
    std::optional<QSizeF> sizeForItem(CollectionView* view, CollectionViewLayout*, const IndexPath&) override
    {
        // Example: a width of 375 with 3 columns gives (375 − 32 − 32) ÷ 3 ≈ 103.67 points a side.
        const qreal side = (view->width() - 16.0 * (m_columns - 1) - 2 * 16.0) / m_columns;
        return QSizeF(side, side);
    }
    std::optional<QMarginsF> insetForSection(CollectionView*, CollectionViewLayout*, int) override
    {
        // QMarginsF takes left, top, right, bottom, so there is no inset at a section's bottom.
        return QMarginsF(16, 16, 16, 0);
    }
    std::optional<qreal> minimumLineSpacing(CollectionView*, CollectionViewLayout*, int) override { return 16; }
    std::optional<qreal> minimumInteritemSpacing(CollectionView*, CollectionViewLayout*, int) override { return 16; }

private:
    int m_columns;
};

struct Shown {
    View window;
    CollectionView* view;
    std::unique_ptr<DataSource> source;

    Shown(qreal width, qreal height, Grid* grid, const std::vector<int>& sectionSizes)
        : view(new CollectionView(new CollectionViewFlowLayout(), &window))
    {
        window.resize(int(width), int(height));
        view->setGeometry(0, 0, int(width), int(height));
        view->registerCell("Cell", [] { return new CollectionViewCell(); });
        // Shown does not own the grid, so the caller must keep it alive for as long as the view
        // can call it.
        view->setDelegate(grid);
        source = std::make_unique<DataSource>(view, [](CollectionView* v, const IndexPath& path, int) {
            return v->dequeueReusableCell("Cell", path);
        });
        DataSource::Snapshot snapshot;
        int next = 0;
        for (size_t section = 0; section < sectionSizes.size(); ++section) {
            snapshot.appendSections({int(section)});
            std::vector<int> items(static_cast<size_t>(sectionSizes[section]));
            // Numbering runs on across sections so every item identifier in the snapshot is
            // unique: sizes {4, 2, 0, 1} give 0…3, 4…5, nothing, and 6.
            std::iota(items.begin(), items.end(), next);
            next += sectionSizes[section];
            snapshot.appendItems(items);
        }
        source->apply(snapshot, false);
        window.show();
        view->invalidateLayout();
    }
    // Clears the delegate so the view keeps no pointer to the caller's Grid once Shown is gone.
    ~Shown() { view->setDelegate(nullptr); }

    QRectF frame(int section, int item) const
    {
        const std::optional<LayoutAttributes> attributes =
            view->collectionViewLayout()->layoutAttributesForItem({section, item});
        // An item the layout does not have, such as one in an empty section, yields a null rect.
        return attributes ? attributes->frame : QRectF();
    }
};

TEST(CollectionViewFlowLayoutTest, SquareGridsPlaceTheirColumnsAndStartEachSectionOnANewRow)
{
    // Example for the last row: (1024 − 64) ÷ 3 = 320. Each side is the width minus both 16-point
    // insets and the spacings between columns, divided by the column count.
    const struct {
        const char* name;
        qreal width;
        int columns;
        qreal side;
    } rows[] = {
        {"375 points, 3 columns", 375, 3, (375.0 - 64) / 3},
        {"1024 points, 6 columns", 1024, 6, (1024.0 - 112) / 6},
        {"1024 points, 3 columns", 1024, 3, 320},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Grid grid(row.columns);
        // The first section fills one row and a bit; the second starts a row of its own.
        Shown shown(row.width, 600, &grid, {row.columns + 1, 2, 0, 1});
        const qreal step = row.side + 16;
        for (int item = 0; item < row.columns + 1; ++item) {
            const QRectF frame = shown.frame(0, item);
            EXPECT_NEAR(frame.width(), row.side, 1e-9) << "item " << item;
            EXPECT_NEAR(frame.height(), row.side, 1e-9) << "item " << item;
            EXPECT_NEAR(frame.left(), 16 + (item % row.columns) * step, 1e-6) << "item " << item;
            EXPECT_NEAR(frame.top(), 16 + (item / row.columns) * step, 1e-6) << "item " << item;
        }
        EXPECT_NEAR(shown.frame(0, row.columns - 1).right(), row.width - 16, 1e-6) << "a full row ends at the inset";
        // The sum is section 0's top inset, one full row step, the second row's side, and then
        // section 1's own top inset.
        const qreal secondTop = 16 + step + row.side + 16; // after two rows of the first section
        EXPECT_NEAR(shown.frame(1, 0).left(), 16, 1e-6);
        EXPECT_NEAR(shown.frame(1, 0).top(), secondTop, 1e-6);
        EXPECT_NEAR(shown.frame(1, 1).left(), 16 + step, 1e-6) << "a short last row keeps the spacing";
        // An empty section adds its top inset only; the next starts below it.
        EXPECT_NEAR(shown.frame(3, 0).top(), secondTop + row.side + 16 + 16, 1e-6);
        // Bottom insets are zero, so the content ends exactly at the bottom of the last item.
        EXPECT_NEAR(shown.view->contentSize().height(), shown.frame(3, 0).bottom(), 1e-6);
        EXPECT_FALSE(shown.view->collectionViewLayout()->layoutAttributesForItem({2, 0}));
    }
}

TEST(CollectionViewFlowLayoutTest, OnlyTheVisibleItemsOfTenThousandHaveCellsWhileTheGridScrolls)
{
    Grid grid(3);
    Shown shown(375, 667, &grid, {10'000});
    kittest::TouchDriver touch(&shown.window);
    const qreal side = (375.0 - 64) / 3;
    // At 375 × 667 a step is ≈ 119.67, and 667 ÷ 119.67 rounds up to 6; one more row covers partly
    // shown rows, so the limit is 7 rows, or 21 cells.
    const int rowsOnScreen = int(std::ceil(667 / (side + 16))) + 1;
    int drags = 0;
    // The cap of 40 drags ends the loop even if the bottom is never reached.
    while (shown.view->contentOffset().y() < shown.view->maximumContentOffset().y() && drags < 40) {
        // Slow drags that stand still before they lift: no glide.
        touch.drag(QPointF(180, 600), QPointF(180, 100), 200ms, 8, false);
        touch.advance(500ms);
        touch.release(QPointF(180, 100));
        ++drags;
        ASSERT_LE(int(shown.view->visibleCells().size()), rowsOnScreen * 3) << "after drag " << drags;
        // Jumping to 2000 points above the end lets the remaining drags reach the bottom within
        // the cap, and the next checks confirm the cell count still holds after a large jump.
        if (drags == 5)
            shown.view->setContentOffset(QPointF(0, shown.view->maximumContentOffset().y() - 2000));
    }
    EXPECT_EQ(shown.view->contentOffset().y(), shown.view->maximumContentOffset().y());
    // At the bottom, the last visible index path is the last of the 10,000 items.
    EXPECT_EQ(shown.view->indexPathsForVisibleItems().back(), (IndexPath{0, 9999}));
}

} // namespace
