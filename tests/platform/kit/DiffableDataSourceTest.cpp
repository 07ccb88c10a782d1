/*
 * Checks a diffable data source driving a collection view: the fixture shows a 200 by 400 view
 * laid out in 40-point rows of one section, with a source whose cell provider dequeues a Cell,
 * writes the item into its `id` and counts the call in `provided`. Each test applies snapshots
 * built by snapshotOf, then reads the result back through cells() and shownItems(), comparing cell
 * identity, geometry and opacity before and after. The animated test polls with waitUntil until
 * removed cells hide and kept ones settle; a third checks that a snapshot refuses repeated
 * identifiers with warnings.
 */
#include "kit/CollectionView.h"
#include "kit/DiffableDataSource.h"

#include "CollectionTestSupport.h"
#include "TestSupport.h"

#include <QPointer>

#include <gtest/gtest.h>

#include <map>

using namespace kit;
using namespace std::chrono_literals;
using kittest::shownOpacity;

namespace {

// Rows 40 points high, one item per row, in one section.
class RowLayout : public CollectionViewLayout {
public:
    QSizeF collectionViewContentSize() const override
    {
        // Height grows by 40 per item of section 0, so three items give 120 points at the view's
        // width.
        return QSizeF(collectionView()->width(), 40.0 * collectionView()->numberOfItems(0));
    }
    std::vector<LayoutAttributes> layoutAttributesForElements(const QRectF& rect) const override
    {
        std::vector<LayoutAttributes> all;
        for (int row = 0; row < collectionView()->numberOfItems(0); ++row) {
            // Frames come from layoutAttributesForItem, so both queries agree; every row is
            // computed and only those touching the rect are kept.
            if (auto attributes = layoutAttributesForItem({0, row}); attributes->frame.intersects(rect))
                all.push_back(*attributes);
        }
        return all;
    }
    std::optional<LayoutAttributes> layoutAttributesForItem(const IndexPath& path) const override
    {
        // Item n spans y 40·n to 40·n + 40 (item 2 covers 80 to 120); the section is not used.
        return LayoutAttributes::cell(path, QRectF(0, 40.0 * path.item, collectionView()->width(), 40));
    }
};

class Cell : public CollectionViewCell {
    Q_OBJECT
public:
    // Written by the cell provider on every dequeue, so a reused cell carries the item it was last
    // given; the tests match cells to items by it.
    QString id;
};

using Snapshot = DiffableDataSourceSnapshot<QString, QString>;

// Sections go in first, because items appended before any section are refused with a warning, as
// the repeated-identifier test counts.
Snapshot snapshotOf(const QStringList& items)
{
    Snapshot snapshot;
    snapshot.appendSections({QStringLiteral("main")});
    snapshot.appendItems(std::vector<QString>(items.begin(), items.end()));
    return snapshot;
}

class DiffableDataSourceTest : public ::testing::Test {
protected:
    DiffableDataSourceTest()
        : view(new CollectionView(new RowLayout, &window))
    {
        // A 400-point height holds ten 40-point rows, more than any row in these tests needs.
        window.resize(200, 400);
        view->setGeometry(0, 0, 200, 400);
        view->registerCell<Cell>(QStringLiteral("cell"));
        window.show();
    }

    // The cell of every item in view, by item.
    std::map<QString, QPointer<Cell>> cells() const
    {
        std::map<QString, QPointer<Cell>> byItem;
        // Keyed by identifier, so the map is sorted by name, not by position.
        for (CollectionViewCell* cell : view->visibleCells())
            byItem[static_cast<Cell*>(cell)->id] = static_cast<Cell*>(cell);
        return byItem;
    }
    QStringList shownItems() const
    {
        QStringList items;
        // Index-path order, so unlike cells() this list gives the order shown on screen.
        for (const IndexPath& path : view->indexPathsForVisibleItems())
            items << static_cast<Cell*>(view->cellForItem(path))->id;
        return items;
    }

    View window;
    CollectionView* view;
    int provided = 0;
    // Members are built in declaration order, so `source` is made after `view` and `provided`;
    // moved above them, it would be handed a pointer not yet set.
    DiffableDataSource<QString, QString> source{view, [this](CollectionView* v, const IndexPath& path, const QString& item) {
        ++provided;
        auto* cell = static_cast<Cell*>(v->dequeueReusableCell(QStringLiteral("cell"), path));
        cell->id = item;
        return cell;
    }};
};

TEST_F(DiffableDataSourceTest, AppliedDifferencesKeepTheViewsOfKeptItemsAndAnimate)
{
    const struct {
        const char* name;
        QStringList before;
        QStringList after;
    } rows[] = {
        {"insert at the front", {"a", "b", "c"}, {"x", "a", "b", "c"}},
        {"delete in the middle", {"a", "b", "c", "d"}, {"a", "d"}},
        {"move the last to the front", {"a", "b", "c"}, {"c", "a", "b"}},
        {"everything at once", {"a", "b", "c", "d"}, {"d", "y", "b", "z"}},
        {"to nothing", {"a", "b"}, {}},
        {"from nothing", {}, {"a", "b"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Each row first sets `before` without animation, so the previous row's end state does not
        // matter.
        source.apply(snapshotOf(row.before), false);
        EXPECT_EQ(shownItems(), row.before);
        const auto old = cells();
        // Frames taken before the animated apply: right after it a kept cell must still sit at its
        // old place, e.g. in "move the last to the front" c stays at y 80 though its index is now
        // 0.
        std::map<QString, QRect> oldFrames;
        for (const auto& [item, cell] : old)
            oldFrames[item] = cell->geometry();
        provided = 0;

        source.apply(snapshotOf(row.after), true);
        EXPECT_EQ(shownItems(), row.after) << "the new order at once";
        const auto now = cells();
        int inserted = 0;
        for (int index = 0; index < row.after.size(); ++index) {
            const QString& item = row.after[index];
            SCOPED_TRACE(item.toStdString());
            EXPECT_EQ(source.itemIdentifier({0, index}), item);
            EXPECT_EQ(source.indexPath(item), (IndexPath{0, index}));
            const auto kept = old.find(item);
            if (kept == old.end()) {
                ++inserted;
                // A new cell is at its final y, 40·index, but still below half opacity.
                EXPECT_LT(shownOpacity(now.at(item)), 0.5) << "a new item fades in";
                EXPECT_EQ(now.at(item)->y(), 40 * index) << "where it belongs";
                continue;
            }
            EXPECT_EQ(now.at(item), kept->second) << "a kept item keeps its cell";
            EXPECT_EQ(now.at(item)->geometry(), oldFrames[item]) << "a moved item slides from where it was";
        }
        // In "everything at once" only y and z are new, so the provider runs exactly twice; b and
        // d keep their cells.
        EXPECT_EQ(provided, inserted) << "only new items ask the cell provider";
        for (const auto& [item, cell] : old) {
            if (!row.after.contains(item)) {
                EXPECT_TRUE(cell->isVisible()) << "a removed item fades out first";
            }
        }
        // Removed cells stay visible while they fade; this polls until each one is hidden.
        ASSERT_TRUE(testsupport::waitUntil([&] {
            for (const auto& [item, cell] : old) {
                if (!row.after.contains(item) && cell->isVisible())
                    return false;
            }
            return true;
        }));
        EXPECT_TRUE(testsupport::waitUntil([&] {
            for (int index = 0; index < row.after.size(); ++index) {
                const Cell* cell = cells().at(row.after[index]);
                if (cell->y() != 40 * index || shownOpacity(cell) != 1.0)
                    return false;
            }
            return true;
        })) << "everything ends where it belongs, opaque";
    }
    // After the last row the source holds a and b, so index 5 and an unknown identifier both give
    // nullopt.
    EXPECT_EQ(source.itemIdentifier({0, 5}), std::nullopt);
    EXPECT_EQ(source.indexPath(QStringLiteral("nothing")), std::nullopt);
}

TEST_F(DiffableDataSourceTest, WithoutAnimationTheNewStateShowsAtOnce)
{
    source.apply(snapshotOf({"a", "b", "c"}), false);
    const auto old = cells();
    source.apply(snapshotOf({"c", "b"}), false);
    EXPECT_EQ(shownItems(), QStringList({"c", "b"}));
    EXPECT_EQ(cells().at("c")->y(), 0);
    EXPECT_EQ(cells().at("c"), old.at("c"));
    // Without animation a removed cell hides at once instead of fading.
    EXPECT_FALSE(old.at("a")->isVisible());
}

TEST_F(DiffableDataSourceTest, RepeatedIdentifiersAreRefusedKeepingTheFirst)
{
    static QStringList warnings;
    warnings.clear();
    // A capture-less lambda converts to the function-pointer handler type, which is why the list
    // it fills is static.
    const QtMessageHandler previous = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& message) {
        if (type == QtWarningMsg)
            warnings << message;
    });
    Snapshot snapshot;
    snapshot.appendItems({QStringLiteral("early")});
    snapshot.appendSections({QStringLiteral("one"), QStringLiteral("two"), QStringLiteral("one")});
    snapshot.appendItems({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("a")}, QStringLiteral("one"));
    snapshot.appendItems({QStringLiteral("b"), QStringLiteral("c")}, QStringLiteral("two"));
    snapshot.appendItems({QStringLiteral("d")}, QStringLiteral("three"));
    // Restored before the checks, so warnings from later code are not collected.
    qInstallMessageHandler(previous);

    // Five refusals: "early" with no section yet, the second "one" section, the repeated "a", "b"
    // already in "one", and the missing section "three".
    EXPECT_EQ(warnings.size(), 5) << warnings.join('\n').toStdString();
    EXPECT_EQ(snapshot.sectionIdentifiers(), (std::vector<QString>{"one", "two"}));
    EXPECT_EQ(snapshot.itemIdentifiers(QStringLiteral("one")), (std::vector<QString>{"a", "b"}));
    EXPECT_EQ(snapshot.itemIdentifiers(QStringLiteral("two")), (std::vector<QString>{"c"}));
    EXPECT_EQ(snapshot.numberOfItems(), 3);
    // b keeps its first place, item 1 of section 0.
    EXPECT_EQ(snapshot.indexPathOfItem(QStringLiteral("b")), (IndexPath{0, 1}));

    source.apply(snapshot, true);
    // Both sections reach the view; section "two" keeps only c, and the visible rows are a and b.
    EXPECT_EQ(view->numberOfSections(), 2);
    EXPECT_EQ(view->numberOfItems(0), 2);
    EXPECT_EQ(shownItems(), QStringList({"a", "b"}));
}

} // namespace

#include "DiffableDataSourceTest.moc"
