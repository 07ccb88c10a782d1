/*
 * Checks kit's anchor layout. place(view) records rules against edges, other views' anchors or the
 * safe area, with sizes, maximum sizes and priorities, and layoutIfNeeded resolves them into
 * integer frames. The fixture shows a phone window with safe-area insets of 47 at the top and 34
 * at the bottom. Further tests cover content that wraps, anchors that move, safe-area changes,
 * views that are not shown, parents that already hold another layout, and deleted anchors.
 */
#include "kit/AnchorLayout.h"
#include "kit/Anchors.h"
#include "kit/Label.h"
#include "kit/View.h"
#include "kit/ViewSupport.h"
#include "kit/Window.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QHBoxLayout>

#include <functional>

using namespace kit;

namespace {

// A view with a fixed content size, like a control with an intrinsic size.
class Sized : public View {
public:
    // The content size comes back from sizeHint, which the layout uses when the rules leave a
    // width or height open, as in the "centre and own size" case.
    explicit Sized(QSize content, QWidget* parent = nullptr) : View(parent), m_content(content) {}
    QSize sizeHint() const override { return m_content; }

private:
    QSize m_content;
};

class AnchorsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        DeviceProfile::setCurrent(DeviceProfile::phone());
        window = std::make_unique<Window>();
        // Margins are left, top, right, bottom: only the top and bottom have insets.
        window->setSafeAreaInsets(QMarginsF(0, 47, 0, 34));
        window->show();
    }

    std::unique_ptr<Window> window;
};

TEST_F(AnchorsTest, RulesGiveFramesToThePoint)
{
    // Worked frames: safe edges give 844 - 47 - 34 = 763 tall. Centring the 60 x 30 child gives
    // (390 - 60) / 2 = 165 and (844 - 30) / 2 = 407. Trailing and bottom give 390 - 20 - 60 = 310
    // and 844 - 34 - 10 - 30 = 770. Above the sibling gives 100 - 16 - 30 = 54.
    struct Case {
        const char* name;
        std::function<void(Sized* child, QWidget* parent, QWidget* sibling)> place;
        QRect expected;
    };
    // The parent is the 390 x 844 window; the sibling sits at (10, 100, 100, 40); the child's own
    // size is 60 x 30.
    const Case cases[] = {
        {"edges with insets", [](Sized* c, QWidget* p, QWidget*) { place(c).edges(p, QMarginsF(16, 8, 16, 8)); },
         QRect(16, 8, 358, 828)},
        {"safe edges", [](Sized* c, QWidget* p, QWidget*) { place(c).safeEdges(p); }, QRect(0, 47, 390, 763)},
        {"centre and own size", [](Sized* c, QWidget* p, QWidget*) { place(c).center(p); }, QRect(165, 407, 60, 30)},
        {"centre and fixed size",
         [](Sized* c, QWidget* p, QWidget*) { place(c).center(p).size(QSizeF(20, 20)); }, QRect(185, 412, 20, 20)},
        {"trailing and bottom with own size",
         [](Sized* c, QWidget* p, QWidget*) { place(c).trailing(trailingOf(p), -20).bottom(safeBottomOf(p), -10); },
         QRect(310, 770, 60, 30)},
        {"under a sibling",
         [](Sized* c, QWidget* p, QWidget* s) {
             // The top is the sibling's bottom, 100 + 40, plus 16 = 156; the width is 390 - 20 -
             // 20 = 350; the height is the content's 30.
             place(c).leading(leadingOf(p), 20).trailing(trailingOf(p), -20).top(bottomOf(s), 16);
         },
         QRect(20, 156, 350, 30)},
        {"above a sibling",
         [](Sized* c, QWidget*, QWidget* s) { place(c).leading(leadingOf(s)).bottom(topOf(s), -16); },
         QRect(10, 54, 60, 30)},
        {"at most a width, edges give way",
         [](Sized* c, QWidget* p, QWidget*) {
             // The edges ask for 390 but are only high priority, so the 200 maximum wins and the
             // child is centred at (390 - 200) / 2 = 95.
             place(c)
                 .leading(leadingOf(p), 0, Priority::high)
                 .trailing(trailingOf(p), 0, Priority::high)
                 .top(topOf(p))
                 .maxWidth(200);
         },
         QRect(95, 0, 200, 30)},
        {"at most a width below the edges' priority",
         [](Sized* c, QWidget* p, QWidget*) {
             // Here the maximum is low priority, so the required edges win and the child spans the
             // full 390.
             place(c).leading(leadingOf(p)).trailing(trailingOf(p)).top(topOf(p)).maxWidth(200, Priority::low);
         },
         QRect(0, 0, 390, 30)},
        {"at most a height holds the content",
         [](Sized* c, QWidget* p, QWidget*) { place(c).top(topOf(p)).leading(leadingOf(p)).maxHeight(10); },
         QRect(0, 0, 60, 10)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh sibling and child for each case, deleted at the end, so no rule from one case
        // affects the next.
        auto* sibling = new View(window.get());
        sibling->setGeometry(10, 100, 100, 40);
        auto* child = new Sized(QSize(60, 30), window.get());
        c.place(child, window.get(), sibling);
        layoutIfNeeded(window.get());
        EXPECT_EQ(child->geometry(), c.expected);
        delete child;
        delete sibling;
    }
}

TEST_F(AnchorsTest, ViewSizesItselfAroundWrappingContent)
{
    auto* box = new View(window.get());
    auto* label = new Label(box);
    label->setNumberOfLines(0);
    label->setText(QStringLiteral("A long text that certainly needs more than one line when it is this narrow"));
    place(label).edges(box, QMarginsF(16, 8, 16, 8));
    place(box).leading(leadingOf(window.get()), 20).trailing(trailingOf(window.get()), -20).top(safeTopOf(window.get()), 16);
    layoutIfNeeded(window.get());

    // The label's width is the box's 350 minus insets of 16 + 16 = 318. The box is the label's
    // height plus 8 + 8, and its top is 47 + 16 = 63.
    const int labelHeight = label->heightForWidth(350 - 32);
    EXPECT_GT(labelHeight, QFontMetrics(label->font()).height()); // it wraps
    EXPECT_EQ(box->geometry(), QRect(20, 63, 350, labelHeight + 16));
    EXPECT_EQ(label->geometry(), QRect(16, 8, 318, labelHeight));
}

TEST_F(AnchorsTest, FollowsAnAnchorElsewhereInTheWindowWhenItMoves)
{
    auto* host = new View(window.get());
    place(host).edges(window.get());
    auto* group = new View(window.get());
    group->setGeometry(0, 200, 390, 100);
    auto* button = new View(group);
    button->setGeometry(20, 10, 40, 40);
    group->show();
    button->show();
    auto* follower = new Sized(QSize(50, 20), host);
    // The button lives in another branch of the window, so its bottom is taken in window
    // coordinates: 200 + 10 + 40 + 16 = 266.
    place(follower).leading(leadingOf(host)).top(bottomOf(button), 16);
    layoutIfNeeded(window.get());
    EXPECT_EQ(follower->geometry().topLeft(), QPoint(0, 266));

    // Moving the button gives 200 + 30 + 40 + 16 = 286. Moving its group gives 100 + 30 + 40 + 16
    // = 186. Both are followed later without a layoutIfNeeded call, hence the waits.
    button->move(20, 30); // inside its group
    ASSERT_TRUE(testsupport::waitUntil([&] { return follower->y() == 286; })) << follower->y();
    group->move(0, 100); // the group itself
    ASSERT_TRUE(testsupport::waitUntil([&] { return follower->y() == 186; })) << follower->y();
}

TEST_F(AnchorsTest, SafeAreaChangesMoveWhatIsPinnedToIt)
{
    auto* child = new Sized(QSize(10, 10), window.get());
    place(child).top(safeTopOf(window.get()), 16).leading(leadingOf(window.get()));
    layoutIfNeeded(window.get());
    // 47 + 16 = 63; after the top inset becomes 20, the child moves to 20 + 16 = 36.
    EXPECT_EQ(child->y(), 63);
    window->setSafeAreaInsets(QMarginsF(0, 20, 0, 0));
    ASSERT_TRUE(testsupport::waitUntil([&] { return child->y() == 36; })) << child->y();
}

TEST_F(AnchorsTest, AViewSlidingIntoPlaceGetsTheSafeAreaWhereItComesToRest)
{
    // A presented screen starts below the window and slides up; what it pins to its safe area
    // must follow, not keep the insets of where it started.
    auto* container = new View(window.get());
    container->setGeometry(window->rect());
    auto* screen = new View(container);
    // The screen starts at y 844, fully below the window, where it overlaps no inset.
    screen->setGeometry(QRect(0, 844, 390, 844));
    auto* button = new Sized(QSize(36, 36), screen);
    place(button).top(safeTopOf(screen), 8).leading(leadingOf(screen), 16);
    auto* marker = new Sized(QSize(10, 10), screen);
    place(marker).bottom(safeBottomOf(screen)).leading(leadingOf(screen));
    container->show();
    layoutIfNeeded(window.get());
    EXPECT_EQ(button->y(), 8) << "off screen there is no safe-area inset";

    screen->move(0, 0);
    // Once at rest the top inset of 47 applies: 47 + 8 = 55. The marker ends at the 34-point
    // bottom inset.
    ASSERT_TRUE(testsupport::waitUntil([&] { return button->y() == 55; })) << button->y();
    EXPECT_EQ(marker->geometry().bottom() + 1, 844 - 34);
}

TEST_F(AnchorsTest, LaysOutViewsThatAreNotShownYet)
{
    View parent;
    parent.resize(200, 100);
    auto* child = new Sized(QSize(10, 10), &parent);
    place(child).trailing(trailingOf(&parent), -5).centerY(centerYOf(&parent));
    layoutIfNeeded(&parent);
    // No window is involved: (100 - 10) / 2 = 45 and 200 - 5 - 10 = 185.
    EXPECT_EQ(child->geometry(), QRect(185, 45, 10, 10));
}

TEST_F(AnchorsTest, ViewWithAnotherLayoutRefusesAnchorsWithoutHarm)
{
    View parent;
    // The parent already has a QHBoxLayout, so place() installs no AnchorLayout and keeps no rule.
    auto* other = new QHBoxLayout(&parent);
    Q_UNUSED(other);
    auto* child = new Sized(QSize(10, 10), &parent);
    place(child).edges(&parent);
    EXPECT_EQ(AnchorLayout::of(&parent), nullptr);
    EXPECT_EQ(place(child).rules().horizontal.start.has_value(), false);
}

TEST_F(AnchorsTest, AGoneAnchorIsIgnored)
{
    auto* anchor = new View(window.get());
    anchor->setGeometry(0, 100, 10, 10);
    auto* child = new Sized(QSize(10, 10), window.get());
    place(child).top(bottomOf(anchor), 5).leading(leadingOf(window.get()));
    layoutIfNeeded(window.get());
    EXPECT_EQ(child->y(), 115);
    // The rule on the deleted anchor is dropped, and the child keeps its last y of 100 + 10 + 5 =
    // 115.
    delete anchor;
    layoutIfNeeded(window.get());
    EXPECT_EQ(child->y(), 115); // stays where it was
}

} // namespace
