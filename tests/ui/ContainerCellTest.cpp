/*
 * Tests ContainerCell, a table cell that hosts a ContainerViewController's view in its content
 * view, and ContainerItem feeding a kit::TableView. setContainer reparents the controller's view
 * into the content view and pins it inside cellInsets. When the controller gives a cellHeight, it
 * also adds a fixed height rule, and the cell's fitting height is then that height plus the
 * vertical insets. prepareForReuse and destruction of the cell both take the view out again and
 * release the controller, so a controller held elsewhere keeps its view, while one held only by
 * the cell ends with it. The last test scrolls a 40-row table to check that reused cells host only
 * their current row's screen.
 */
#include "ui/Components/ContainerCell.h"
#include "ui/Components/ContainerItem.h"

#include "kit/TableView.h"
#include "kit/TableViewDataSource.h"

#include "kit/Anchors.h"
#include "kit/ViewSupport.h"

#include <QPointer>

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <type_traits>

using ui::ContainerCell;
using ui::ContainerViewController;

namespace {

// A hosted screen with the room it asks for.
class SizedController final : public ContainerViewController {
public:
    SizedController(qreal height, QMarginsF insets)
        : m_height(height)
        , m_insets(insets)
    {
    }
    qreal cellHeight() const override { return m_height; }
    QMarginsF cellInsets() const override { return m_insets; }

private:
    qreal m_height;
    QMarginsF m_insets;
};

// The table width every cell here is laid out at.
constexpr qreal kWidth = 375;

// A cell of the table's width laid out at `height`.
void layOut(ContainerCell& cell, qreal height)
{
    cell.resize(int(kWidth), int(height));
    kit::layoutIfNeeded(&cell);
}

TEST(ContainerCellTest, HostsTheViewInsideTheInsetsAtTheFixedHeight)
{
    struct Case {
        const char* name;
        std::shared_ptr<ContainerViewController> controller;
        qreal rowHeight;
        QRectF frame;                         // in the content view
        std::optional<qreal> fixedHeight;     // the height rule set, if any
        qreal fittingHeight;                  // the row's height at the table's width
    };
    // Fitting heights: 136 = 120 + 8 + 8 and 56 = 50 + 2 + 4. Frame widths subtract the left and
    // right insets: 375-16 and 375-(1+3). A default controller gets no height rule.
    const Case cases[] = {
        {"default properties fill the content view", std::make_shared<ContainerViewController>(), 200,
         QRectF(0, 0, kWidth, 200), std::nullopt, 0},
        {"height 120 inside insets of 8", std::make_shared<SizedController>(120, QMarginsF(8, 8, 8, 8)), 136,
         QRectF(8, 8, kWidth - 16, 120), 120, 136},
        {"uneven insets", std::make_shared<SizedController>(50, QMarginsF(1, 2, 3, 4)), 56, QRectF(1, 2, kWidth - 4, 50),
         50, 56},
    };
    for (const Case& c : cases) {
        ContainerCell cell;
        cell.setContainer(c.controller);
        layOut(cell, c.rowHeight);
        QWidget* hosted = c.controller->view();
        EXPECT_EQ(hosted->parentWidget(), cell.contentView()) << c.name;
        EXPECT_EQ(cell.contentView()->geometry(), QRect(0, 0, int(kWidth), int(c.rowHeight))) << c.name;
        EXPECT_EQ(QRectF(hosted->geometry()), c.frame) << c.name;
        // Reads back the layout rules on the hosted view, to check that a height rule exists only
        // for controllers that set one.
        const kit::Rules rules = kit::place(hosted).rules();
        EXPECT_EQ(rules.vertical.size.has_value(), c.fixedHeight.has_value()) << c.name;
        // fittingHeight is compared only when a height rule exists.
        if (rules.vertical.size && c.fixedHeight) {
            EXPECT_EQ(rules.vertical.size->value, *c.fixedHeight) << c.name;
            EXPECT_EQ(cell.fittingHeight(kWidth), c.fittingHeight) << c.name;
        }
        EXPECT_EQ(cell.container(), c.controller) << c.name;
    }
}

TEST(ContainerCellTest, HasNoHighlightNoBackgroundAndTakesTheViewsIdentifier)
{
    ContainerCell cell;
    EXPECT_EQ(cell.selectionStyle(), kit::TableViewCell::SelectionStyle::none);
    EXPECT_EQ(cell.backgroundColor().alpha(), 0);
    EXPECT_FALSE(cell.container());

    auto named = std::make_shared<ContainerViewController>();
    kit::setAccessibilityIdentifier(named->view(), QStringLiteral("hostedScreen"));
    cell.setContainer(named);
    // The cell takes the hosted view's accessibility identifier when setContainer is called.
    EXPECT_EQ(kit::accessibilityIdentifier(&cell), QStringLiteral("hostedScreen"));

    cell.prepareForReuse();
    // After reuse, a controller whose view has no identifier leaves the cell with none, so the old
    // identifier does not linger.
    cell.setContainer(std::make_shared<ContainerViewController>());
    EXPECT_EQ(kit::accessibilityIdentifier(&cell), std::nullopt);
}

TEST(ContainerCellTest, ReuseTakesTheViewOutAndForgetsTheController)
{
    ContainerCell cell;
    auto controller = std::make_shared<SizedController>(120, QMarginsF(8, 8, 8, 8));
    cell.setContainer(controller);
    layOut(cell, 136);

    cell.prepareForReuse();

    EXPECT_FALSE(cell.container());
    EXPECT_EQ(controller->view()->parentWidget(), nullptr);
    EXPECT_TRUE(cell.contentView()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly).isEmpty());
    // A use_count of 1 means only this test's pointer remains, so the cell has released its share.
    EXPECT_EQ(controller.use_count(), 1) << "the cell still holds the controller";
}

TEST(ContainerCellTest, AnotherControllerLeavesTheEarlierViewUntilReuse)
{
    ContainerCell cell;
    auto first = std::make_shared<ContainerViewController>();
    auto second = std::make_shared<ContainerViewController>();
    cell.setContainer(first);
    // A second setContainer without reuse leaves both views in the content view; only
    // prepareForReuse clears it.
    cell.setContainer(second);
    EXPECT_EQ(first->view()->parentWidget(), cell.contentView());
    EXPECT_EQ(second->view()->parentWidget(), cell.contentView());
    EXPECT_EQ(cell.container(), second);

    cell.prepareForReuse();
    EXPECT_EQ(second->view()->parentWidget(), nullptr);
}

TEST(ContainerCellTest, EndOfTheCellTakesTheViewOutSoTheControllerKeepsIt)
{
    auto controller = std::make_shared<ContainerViewController>();
    QPointer<QWidget> hosted = controller->view();
    {
        ContainerCell cell;
        cell.setContainer(controller);
        layOut(cell, 44);
    }
    // The view must outlive the cell, since the controller, still held here, keeps it.
    ASSERT_TRUE(hosted) << "the view died with the cell";
    EXPECT_EQ(hosted->parentWidget(), nullptr);
    EXPECT_EQ(controller.use_count(), 1);

    // A controller held by nothing else ends with the cell, and its view with it.
    QPointer<QWidget> alone;
    {
        ContainerCell cell;
        auto only = std::make_shared<ContainerViewController>();
        alone = only->view();
        // Moving in the only reference makes the cell the sole owner.
        cell.setContainer(std::move(only));
    }
    // The QPointer is null because the controller's end took its view with it.
    EXPECT_FALSE(alone);
}

// A table filled from ContainerItem values: the table makes the cells under their identifier,
// each row takes the hosted screen's height, and rows that scroll away give their cells back.
TEST(ContainerCellTest, ATableOfScreensMadeFromItemsHostsEachRowAndReusesItsCells)
{
    struct Row {
        qreal height;
        QString name;
    };
    class RowScreen final : public ContainerViewController {
    public:
        explicit RowScreen(Row row) : m_row(std::move(row)) { kit::setAccessibilityIdentifier(view(), m_row.name); }
        qreal cellHeight() const override { return m_row.height; }

    private:
        Row m_row;
    };
    using Item = ui::ContainerItem<RowScreen, Row>;
    // ContainerItem exposes its controller type both as a type tag member and as
    // ViewControllerType.
    static_assert(std::is_same_v<decltype(Item::viewControllerType)::type, RowScreen>);

    class Source final : public kit::TableViewDataSource {
    public:
        std::vector<Item> items;
        int numberOfRows(kit::TableView*, int) const override { return int(items.size()); }
        kit::TableViewCell* cellForRow(kit::TableView* table, const kit::IndexPath& path) override
        {
            // The identifier "screen" is registered for ContainerCell, which is what makes the
            // static_cast hold.
            auto* cell = static_cast<ContainerCell*>(table->dequeueReusableCell(QStringLiteral("screen"), path));
            const Item& item = items.at(size_t(path.item));
            // Each time a cell is handed out, a fresh controller is built from the row's view
            // model.
            cell->setContainer(std::make_shared<typename Item::ViewControllerType>(item.viewModel));
            return cell;
        }
    };

    Source source;
    for (int i = 0; i < 40; ++i)
        source.items.push_back(Item{{}, Row{i % 2 ? 60.0 : 100.0, QStringLiteral("row-%1").arg(i)}});
    kit::TableView table;
    table.registerCell<ContainerCell>(QStringLiteral("screen"));
    table.setDataSource(&source);
    table.resize(int(kWidth), 400);
    table.show();
    kit::layoutIfNeeded(&table);

    std::set<const kit::TableViewCell*> cells;
    // The offsets step through the content; 2800 plus the 400-point viewport reaches the bottom at
    // 3200.
    for (qreal offset : {0.0, 800.0, 1600.0, 2400.0, 2800.0}) {
        table.setContentOffset({0, offset});
        kit::layoutIfNeeded(&table);
        const std::vector<kit::TableViewCell*> visible = table.visibleCells();
        ASSERT_FALSE(visible.empty()) << offset;
        for (kit::TableViewCell* each : visible) {
            cells.insert(each);
            auto* cell = static_cast<ContainerCell*>(each);
            ASSERT_TRUE(cell->container()) << offset;
            const QString name = kit::accessibilityIdentifier(cell).value_or(QString());
            // Strips the "row-" prefix to get the row index.
            const int row = name.mid(4).toInt();
            EXPECT_EQ(kit::accessibilityIdentifier(cell->container()->view()), std::optional(name));
            EXPECT_EQ(cell->container()->view()->parentWidget(), cell->contentView());
            EXPECT_EQ(cell->height(), row % 2 ? 60 : 100) << name.toStdString();
            EXPECT_EQ(cell->contentView()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly).size(), 1)
                << "only its own row's screen";
        }
    }
    // Fewer than 20 distinct cells across 40 rows shows that cells scrolled off were handed out
    // again.
    EXPECT_LT(cells.size(), 20u) << "cells that left were handed out again";
    table.setDataSource(nullptr);
}

} // namespace
