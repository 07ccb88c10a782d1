#include "ui/Components/ContainerCell.h"

#include "kit/Anchors.h"
#include "kit/ViewSupport.h"

#include <QPointer>

#include <gtest/gtest.h>

#include <string>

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
        const kit::Rules rules = kit::place(hosted).rules();
        EXPECT_EQ(rules.vertical.size.has_value(), c.fixedHeight.has_value()) << c.name;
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
    EXPECT_EQ(kit::accessibilityIdentifier(&cell), QStringLiteral("hostedScreen"));

    cell.prepareForReuse();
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
    EXPECT_EQ(controller.use_count(), 1) << "the cell still holds the controller";
}

TEST(ContainerCellTest, AnotherControllerLeavesTheEarlierViewUntilReuse)
{
    ContainerCell cell;
    auto first = std::make_shared<ContainerViewController>();
    auto second = std::make_shared<ContainerViewController>();
    cell.setContainer(first);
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
    ASSERT_TRUE(hosted) << "the view died with the cell";
    EXPECT_EQ(hosted->parentWidget(), nullptr);
    EXPECT_EQ(controller.use_count(), 1);

    // A controller held by nothing else ends with the cell, and its view with it.
    QPointer<QWidget> alone;
    {
        ContainerCell cell;
        auto only = std::make_shared<ContainerViewController>();
        alone = only->view();
        cell.setContainer(std::move(only));
    }
    EXPECT_FALSE(alone);
}

} // namespace
