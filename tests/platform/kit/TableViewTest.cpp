/*
 * Tests a table view that builds cells only for the rows on screen. The fixture is both the test
 * and the table's delegate, and fills a 320x480 window with a table of numbered rows fed by a
 * diffable data source. `show` applies a snapshot of items 0..n-1, and the cell provider dequeues
 * a "Title" cell. The factory counts every new cell in `made`, so tests can tell new cells from
 * reused ones. `rowPoint` turns a row's content rectangle into window coordinates for the
 * `TouchDriver`. The delegate methods record selections and deletions so tests can check
 * scrolling, row measuring, selection, swipe actions, separators and a rendered picture.
 */
#include "kit/Anchors.h"
#include "kit/Label.h"
#include "kit/TableView.h"
#include "kit/TableViewDelegate.h"
#include "kit/TableViewDiffableDataSource.h"
#include "kit/View.h"

#include "Rendering.h"
#include "TestSupport.h"
#include "TouchDriver.h"

#include <gtest/gtest.h>

#include <QDir>

#include <numeric>

using namespace kit;
using namespace std::chrono_literals;
using kittest::TouchDriver;

namespace {

// The separator alpha of 102 is 40 % of 255, the blend the separator test checks.
const QColor kBackground(24, 30, 36);
const QColor kSeparator(255, 255, 255, 102);
const QColor kDeleteRed(255, 0, 0);

// A row with a title that wraps, 8 points from the top and bottom of the content view.
class TitleCell : public TableViewCell {
public:
    // The title has no line limit, so it wraps. Its edges sit 16 in from each side and 8 from top
    // and bottom, so a row is the title height plus 16, and the title width is the cell width
    // minus 32.
    TitleCell()
        : title(new Label(contentView()))
    {
        title->setNumberOfLines(0);
        title->setTextColor(Qt::white);
        place(title).leading(leadingOf(contentView()), 16).trailing(trailingOf(contentView()), -16)
            .top(topOf(contentView()), 8).bottom(bottomOf(contentView()), -8);
    }
    // Counts each reuse so tests can show a cell was recycled. It also clears the title, so a
    // recycled cell cannot briefly show its old row's text.
    void prepareForReuse() override
    {
        TableViewCell::prepareForReuse();
        ++reuses;
        title->setText({});
    }

    Label* title;
    int reuses = 0;
};

using DataSource = TableViewDiffableDataSource<int, int>;

// A 320 x 480 table of numbered rows; rows of `m_titles` get those titles. Every row offers a
// red destructive "Delete" that records the row's item.
class TableViewTest : public ::testing::Test, public TableViewDelegate {
protected:
    TableViewTest()
    {
        window.resize(320, 480);
        window.setBackgroundColor(kBackground);
        table = new TableView(&window);
        table->setGeometry(0, 0, 320, 480);
        table->setSeparatorColor(kSeparator);
        table->setShowsVerticalScrollIndicator(false);
        // Each call makes a brand-new cell, so `made` counts allocations and not dequeues.
        table->registerCell("Title", [this] {
            ++made;
            return new TitleCell();
        });
        table->setDelegate(this);
        // `titles.value(item, ...)` falls back to "Row N" for items without a title. For example,
        // item 5 shows "Row 5".
        dataSource = std::make_unique<DataSource>(table, [this](TableView* view, const IndexPath& path, int item) {
            auto* cell = static_cast<TitleCell*>(view->dequeueReusableCell("Title", path));
            cell->title->setText(titles.value(item, QStringLiteral("Row %1").arg(item)));
            return cell;
        });
        window.show();
    }
    // The table is destroyed later, along with `window`. Clearing the delegate first keeps it from
    // calling into a fixture that is being torn down.
    ~TableViewTest() override { table->setDelegate(nullptr); }

    // For example, `show(3)` applies items {0, 1, 2} in section 0 without animation.
    void show(int rows)
    {
        DataSource::Snapshot snapshot;
        snapshot.appendSections({0});
        std::vector<int> items(static_cast<size_t>(rows));
        std::iota(items.begin(), items.end(), 0);
        snapshot.appendItems(items);
        dataSource->apply(snapshot, false);
    }

    // `unselectable` starts at -1, which matches no row, so every row is selectable until a test
    // sets it.
    bool shouldSelectRow(TableView*, const IndexPath& path) override { return path.item != unselectable; }
    void didSelectRow(TableView*, const IndexPath& path) override { selected.push_back(path); }
    std::optional<SwipeActionsConfiguration> trailingSwipeActions(TableView*, const IndexPath& path) override
    {
        // A path without an item gets no actions.
        const std::optional<int> item = dataSource->itemIdentifier(path);
        if (!item)
            return std::nullopt;
        ContextualAction remove;
        remove.style = ContextualAction::Style::destructive;
        remove.title = "Delete";
        remove.backgroundColor = kDeleteRed;
        // The item is captured when the actions are configured, so a tap later records the row
        // that was swiped. The completion argument is ignored, so the row stays until a new
        // snapshot removes it.
        remove.handler = [this, item = *item](const ContextualAction::Completion&) { deleted.push_back(item); };
        return SwipeActionsConfiguration{{remove}, true};
    }

    // The middle of the row, in the window.
    QPointF rowPoint(int row, qreal x = 160) const
    {
        // `rectForRow` is in content coordinates. Because the table sits at the window's origin,
        // subtracting the content offset gives the window y. For example, a row spanning 88-132
        // with offset 50 gives y 60.
        const QRectF rect = table->rectForRow({0, row});
        return QPointF(x, rect.center().y() - table->contentOffset().y());
    }

    // A slow drag that stands still before it lifts: no glide follows.
    void dragAndLift(const QPointF& from, const QPointF& to)
    {
        // The drag takes 200 ms in 8 steps without lifting. The finger then holds still for 500
        // ms, so the release carries no speed.
        touch.drag(from, to, 200ms, 8, false);
        touch.advance(500ms);
        touch.release(to);
    }

    View window;
    TableView* table = nullptr;
    std::unique_ptr<DataSource> dataSource;
    TouchDriver touch{&window};
    QHash<int, QString> titles;
    int made = 0;
    int unselectable = -1;
    std::vector<IndexPath> selected;
    std::vector<int> deleted;
};

TEST_F(TableViewTest, OnlyVisibleRowsHaveCellsWhileAThousandRowsScrollByAndCellsAreReused)
{
    show(1000);
    // Counts the rows that can be partly visible at once, which is one more than the screenfuls of
    // whole rows. With 44-point rows, ceil(480 / 44) + 1 = 12.
    const int fits = int(std::ceil(480 / table->rectForRow({0, 0}).height())) + 1;
    EXPECT_LE(int(table->visibleCells().size()), fits);
    TitleCell* first = static_cast<TitleCell*>(table->cellForRow({0, 0}));
    ASSERT_NE(first, nullptr);

    int drags = 0;
    // Each drag moves the content about 400 points. The cap of 400 drags ends the loop if
    // scrolling ever stalls before the bottom.
    while (table->contentOffset().y() < table->maximumContentOffset().y() && drags < 400) {
        dragAndLift(QPointF(160, 440), QPointF(160, 40));
        ++drags;
        const QRectF visible = table->visibleRect();
        const std::vector<IndexPath> rows = table->indexPathsForVisibleRows();
        ASSERT_LE(int(rows.size()), fits) << "after drag " << drags;
        for (const IndexPath& row : rows)
            ASSERT_TRUE(table->rectForRow(row).intersects(visible)) << "row " << row.item << " after drag " << drags;
        // Row 0 may keep a cell only while the offset is under 44, about one row height, so the
        // first row's cell must be dropped once it leaves the screen.
        EXPECT_TRUE(table->cellForRow({0, 0}) == nullptr || table->contentOffset().y() < 44);
    }
    ASSERT_EQ(table->contentOffset().y(), table->maximumContentOffset().y()) << "reached the bottom";
    EXPECT_EQ(table->indexPathsForVisibleRows().back(), (IndexPath{0, 999}));
    // One extra cell allows for a row coming in while another is still leaving.
    EXPECT_LE(made, fits + 1) << "cells are made for one screen and then reused";
    EXPECT_GT(first->reuses, 0);
    EXPECT_EQ(static_cast<TitleCell*>(table->cellForRow({0, 999}))->title->text(), "Row 999");
    // The content ends exactly at the last row, with no extra space below it.
    EXPECT_EQ(table->contentSize().height(), table->rectForRow({0, 999}).bottom());
}

TEST_F(TableViewTest, AWrappingTitleMakesATallerRowAndANewWidthMeasuresAgain)
{
    titles[0] = QString("A title long enough to take several lines at this width, ").repeated(3);
    show(3);
    Label probe;
    probe.setNumberOfLines(0);
    probe.setText("Row 1");
    // The probe measures one line at 288, the table width less the 32 points of title inset.
    const qreal oneLine = probe.heightForWidth(320 - 32);
    EXPECT_EQ(table->rectForRow({0, 1}).height(), oneLine + 16) << "title plus 8 above and below";
    const qreal tall = table->rectForRow({0, 0}).height();
    // Three repeats of the long title need at least three lines.
    EXPECT_GE(tall, 3 * oneLine + 16);
    // Rows stack with no gap, so row 1 starts where row 0 ends.
    EXPECT_EQ(table->rectForRow({0, 1}).top(), tall);

    // A narrower table must measure its rows again, because the title width changes.
    table->resize(200, 480);
    EXPECT_GT(table->rectForRow({0, 0}).height(), tall) << "narrower: more lines";
    auto* cell = static_cast<TitleCell*>(table->cellForRow({0, 0}));
    // `QRect::bottom()` is inclusive, hence the +1. The title must end 8 above the cell's bottom
    // at the new width.
    EXPECT_EQ(cell->title->geometry().bottom() + 1, cell->height() - 8);
}

TEST_F(TableViewTest, RowsThatAnAnimatedApplyAddsShowTheirContentInPlaceAtOnce)
{
    DataSource::Snapshot snapshot;
    snapshot.appendSections({0});
    snapshot.appendItems({0, 1});
    // An animated apply into an empty table. Its new rows must not start from a zero-sized frame.
    dataSource->apply(snapshot, true);
    for (int row = 0; row < 2; ++row) {
        auto* cell = static_cast<TitleCell*>(table->cellForRow({0, row}));
        ASSERT_NE(cell, nullptr) << "row " << row;
        // For example, a 44-high cell must show its title at QRect(16, 8, 288, 28) straight away.
        EXPECT_EQ(cell->title->geometry(), QRect(16, 8, 320 - 32, int(cell->height()) - 16))
            << "row " << row << ": the title does not grow out of the corner";
    }
}

TEST_F(TableViewTest, ATapSelectsARowThatTheDelegateAllowsAndAPressHighlightsIt)
{
    show(5);
    unselectable = 3;
    // A press alone highlights row 2, and releasing in place makes this a tap that selects it.
    touch.press(rowPoint(2));
    EXPECT_TRUE(table->cellForRow({0, 2})->isHighlighted());
    touch.release(rowPoint(2));
    EXPECT_FALSE(table->cellForRow({0, 2})->isHighlighted());
    // Row 3 is refused by `shouldSelectRow`, so it is neither recorded nor selected.
    touch.tap(rowPoint(3));
    touch.advance(1s);
    // A tap at x 20, near the leading edge, still selects the row.
    touch.tap(rowPoint(4, 20));
    ASSERT_EQ(selected.size(), 2u);
    EXPECT_EQ(selected[0], (IndexPath{0, 2}));
    EXPECT_EQ(selected[1], (IndexPath{0, 4}));
    EXPECT_EQ(table->indexPathForSelectedRow(), (IndexPath{0, 4}));
    // Five rows end well above y 470, so a tap there hits no row and selects nothing.
    touch.tap(QPointF(160, 470)); // below the rows
    EXPECT_EQ(selected.size(), 2u);
}

TEST_F(TableViewTest, ALeftwardSwipeRevealsTheActionsAndATapPerformsOne)
{
    show(5);
    // With a finger, past half of the action's width: the row stays open.
    touch.fingerDown(1, rowPoint(1, 300).toPoint());
    touch.fingerMove(1, rowPoint(1, 280).toPoint());
    touch.fingerMove(1, rowPoint(1, 240).toPoint());
    touch.fingerUp(1, rowPoint(1, 240).toPoint());
    // The margin lets the snap animation finish before the offset is read.
    testsupport::spin(TableView::swipeAnimationDuration + 50ms);
    ASSERT_EQ(table->swipedRow(), (IndexPath{0, 1}));
    const qreal open = table->swipeOffset();
    // The row opens at least 74 points, more than the 60-point drag, because it snaps to the
    // revealed actions. Staying under 160 rules out a full swipe.
    EXPECT_GE(open, 74);
    EXPECT_LT(open, 160);
    // The cell slides left by exactly the open width.
    EXPECT_EQ(table->cellForRow({0, 1})->geometry().left(), -open);
    EXPECT_TRUE(selected.empty());
    EXPECT_TRUE(deleted.empty());

    // Taps the middle of the revealed action. For example, with `open` 80, the tap lands at x 280.
    touch.tap(rowPoint(1, 320 - open / 2));
    EXPECT_EQ(deleted, std::vector<int>({1}));
    // The row leaves with the next snapshot; the swipe goes with it.
    DataSource::Snapshot snapshot;
    snapshot.appendSections({0});
    snapshot.appendItems({0, 2, 3, 4});
    dataSource->apply(snapshot, true);
    EXPECT_FALSE(table->swipedRow());
    EXPECT_EQ(table->numberOfRows(0), 4);
    // With item 1 gone, the second visible cell now shows item 2.
    EXPECT_EQ(static_cast<TitleCell*>(table->visibleCells()[1])->title->text(), "Row 2");
}

TEST_F(TableViewTest, ASwipeShorterThanHalfTheActionOrATapElsewhereClosesTheRow)
{
    show(5);
    // A 30-point drag is too short, so the row springs back closed.
    dragAndLift(rowPoint(2, 300), rowPoint(2, 270));
    ASSERT_TRUE(testsupport::waitUntil([&] { return !table->swipedRow(); }));

    // A 100-point drag opens the row. The test waits for that and for any scroll animation to end.
    dragAndLift(rowPoint(2, 300), rowPoint(2, 200));
    ASSERT_TRUE(testsupport::waitUntil([&] { return table->swipedRow() && !table->isScrollAnimating(); }));
    testsupport::spin(TableView::swipeAnimationDuration + 50ms);
    // While a row is open, a tap elsewhere only closes it. That is why `selected` stays empty.
    touch.tap(rowPoint(4));
    EXPECT_TRUE(selected.empty()) << "the tap only closes the open row";
    ASSERT_TRUE(testsupport::waitUntil([&] { return !table->swipedRow(); }));
    EXPECT_EQ(table->cellForRow({0, 2})->geometry().left(), 0);
    EXPECT_TRUE(deleted.empty());
}

TEST_F(TableViewTest, AFullSwipePerformsTheFirstActionWithoutATap)
{
    show(5);
    // The drag covers 270 of the 320-point width, which counts as a full swipe. The first action
    // runs without a tap, and the row slides all the way out.
    dragAndLift(rowPoint(3, 310), rowPoint(3, 40));
    EXPECT_EQ(deleted, std::vector<int>({3}));
    ASSERT_TRUE(testsupport::waitUntil([&] { return table->swipeOffset() == 320; }));
    EXPECT_EQ(table->swipedRow(), (IndexPath{0, 3})) << "the row stays out until the data changes";
}

TEST_F(TableViewTest, ADragThatStartsVerticallyScrollsAndSwipesNothing)
{
    show(100);
    const struct {
        const char* name;
        QPointF from;
        QPointF to;
        bool scrolls;
    } rows[] = {
        {"up, slightly to the left", {200, 400}, {170, 200}, true},
        {"rightward on a closed row", {100, 100}, {250, 110}, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Each case starts from the top, so a scroll left by the previous case cannot count.
        table->setContentOffset(QPointF(0, 0));
        dragAndLift(row.from, row.to);
        EXPECT_EQ(table->contentOffset().y() > 0, row.scrolls);
        EXPECT_FALSE(table->swipedRow());
        EXPECT_TRUE(selected.empty());
        EXPECT_TRUE(deleted.empty());
    }
}

TEST_F(TableViewTest, SeparatorsLieAlongTheRowsInTheirColourAfterTheInset)
{
    show(3);
    table->setSeparatorInset(QMarginsF(16, 0, 0, 0));
    const QImage picture = kittest::render(&window);
    const int line = int(table->rectForRow({0, 0}).bottom()) - 1;
    // White at 40 % over the background.
    const QColor expected(int(24 + (255 - 24) * 0.4), int(30 + (255 - 30) * 0.4), int(36 + (255 - 36) * 0.4));
    const QColor onLine = picture.pixelColor(100, line);
    // A tolerance of 2 absorbs rounding in the blend.
    EXPECT_NEAR(onLine.red(), expected.red(), 2);
    EXPECT_NEAR(onLine.green(), expected.green(), 2);
    EXPECT_NEAR(onLine.blue(), expected.blue(), 2);
    // x 8 lies inside the 16-point inset, so no separator is drawn there.
    EXPECT_EQ(picture.pixelColor(8, line), kBackground) << "inside the inset";
    EXPECT_EQ(picture.pixelColor(100, line - 2), kBackground) << "above the line";

    table->setSeparatorStyle(TableView::SeparatorStyle::none);
    EXPECT_EQ(kittest::render(&window).pixelColor(100, line), kBackground);
}

TEST_F(TableViewTest, PictureOfARevealedDestructiveAction)
{
    titles[1] = "Swiped row with a destructive action behind it";
    show(6);
    dragAndLift(rowPoint(1, 300), rowPoint(1, 180));
    // The check on `swipeOffset` rules out a full swipe, so the row is open with its action
    // visible.
    ASSERT_TRUE(testsupport::waitUntil([&] { return table->swipedRow() && table->swipeOffset() < 160; }));
    testsupport::spin(TableView::swipeAnimationDuration + 50ms);
    const qreal open = table->swipeOffset();
    // The picture is rendered at scale 2, so every point coordinate below is doubled into pixels.
    const QImage picture = kittest::render(&window, 2);
    ASSERT_TRUE(picture.save(QDir(testsupport::outputDir()).filePath("table-swipe-action.png")));

    const QRectF row = table->rectForRow({0, 1});
    // Samples 20 points right of the action's centre and 4 below the row's top. For example, with
    // `open` 80, this is pixel (600, …).
    const QPoint red(int((320 - open / 2 + 20) * 2), int((row.top() + 4) * 2));
    EXPECT_EQ(picture.pixelColor(red), kDeleteRed);
    // Just left of the action, 4 below the row's top, the slid row shows only the background. The
    // title begins 8 down, so no text is sampled.
    EXPECT_EQ(picture.pixelColor(int((320 - open - 4) * 2), int((row.top() + 4) * 2)), kBackground)
        << "the slid row is clear";
    // Row 2's right edge must show the background and not red, so the swipe moves only its own
    // row.
    EXPECT_EQ(picture.pixelColor(int(316 * 2), int((table->rectForRow({0, 2}).top() + 4) * 2)), kBackground)
        << "the next row stays in place";
}

} // namespace

namespace {

TEST(TableViewCellTest, TheAccessorySitsAtTheTrailingEdgeAndTheContentEndsBeforeItUnlessItIsHidden)
{
    TableViewCell cell;
    cell.resize(320, 60);
    auto* accessory = new Label(QStringLiteral(">"));
    cell.setAccessoryView(accessory);
    // A standalone cell has no table to lay it out, so the pass is run by hand.
    cell.runLayoutPass();
    const QSize hint = accessory->sizeHint();
    // `QRect::right()` is inclusive, hence the +1. The accessory ends one margin in from the
    // trailing edge.
    EXPECT_EQ(accessory->geometry().right() + 1, 320 - int(TableViewCell::accessoryMargin));
    // The accessory is centred in the 60-high cell.
    EXPECT_NEAR(accessory->geometry().center().y(), 30, 1);
    // The content view ends before the accessory, leaving both the margin and the spacing clear.
    EXPECT_EQ(cell.contentView()->width(),
        320 - hint.width() - int(TableViewCell::accessoryMargin + TableViewCell::accessorySpacing));

    accessory->hide();
    cell.runLayoutPass();
    // A hidden accessory takes no room, so the content spans the whole cell.
    EXPECT_EQ(cell.contentView()->width(), 320);
}

} // namespace
