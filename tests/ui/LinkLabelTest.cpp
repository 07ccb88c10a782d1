/*
 * Drives ui::LinkLabel with taps simulated through TouchDriver in a shown window and checks which
 * link actions run. The fixture builds a one-line label and finds the x of a character's middle
 * from font metrics. Each LocalLink appends its mark to `fired`, so the tests can compare both the
 * order and the count of actions. The cases cover taps being taken only while links exist, every
 * matching link running in list order, only the first occurrence of a link's text counting, taps
 * past the end of the text, a label without text, and how the text container is set up.
 */
#include "ui/Components/LinkLabel.h"

#include "TouchDriver.h"

#include "kit/TapGestureRecognizer.h"
#include "kit/View.h"

#include <QFontMetricsF>

#include <gtest/gtest.h>

using kittest::TouchDriver;
using ui::LinkLabel;

namespace {

class LinkLabelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        window.resize(400, 200);
        window.show();
    }

    // A one-line label at (10, 10), 300 points wide, so there is room beside the end of its text.
    LinkLabel* make(const QString& text, LinkLabel::Links links = {})
    {
        // The label is parented to the window, so it is deleted with the fixture and the tests
        // keep only raw pointers.
        auto* label = new LinkLabel(std::move(links), &window);
        QFont font;
        font.setPixelSize(14);
        label->setFont(font);
        label->setText(text);
        // The height comes from sizeHint so the label holds one line. The 300-point width leaves
        // empty space to the right of short texts.
        label->setGeometry(10, 10, 300, label->sizeHint().height());
        label->show();
        return label;
    }

    // Taps the label at the middle of its character `index`.
    void tapCharacter(LinkLabel* label, const QString& text, int index)
    {
        const QFontMetricsF metrics(label->font());
        // The x is the advance of the characters before `index` plus half the advance of the
        // character itself. For index 0 that is half the first character's width, in label
        // coordinates.
        const qreal x = metrics.horizontalAdvance(text.left(index)) + metrics.horizontalAdvance(text.mid(index, 1)) / 2;
        tapAt(label, QPointF(x, label->height() / 2.0));
    }

    void tapAt(LinkLabel* label, const QPointF& point)
    {
        TouchDriver(&window).tap(TouchDriver::inWindow(label, point));
    }

    std::shared_ptr<const ui::Link> local(const QString& text, const QString& mark)
    {
        // The action captures `this` and appends `mark`, so the expectations read as a list of
        // marks in firing order.
        return std::make_shared<LinkLabel::LocalLink>(text, [this, mark] { fired << mark; });
    }

    kit::View window;
    QStringList fired;
};

TEST_F(LinkLabelTest, TakesTapsOnlyWhileItHasLinks)
{
    const QString text = QStringLiteral("50.4501, 30.5234");
    LinkLabel* label = make(text);
    // With no links the label lets mouse events through, so the tap at character 3 reaches no
    // action.
    EXPECT_TRUE(label->testAttribute(Qt::WA_TransparentForMouseEvents));
    tapCharacter(label, text, 3);
    EXPECT_TRUE(fired.isEmpty());

    label->setLinks({local(text, QStringLiteral("map"))});
    EXPECT_FALSE(label->testAttribute(Qt::WA_TransparentForMouseEvents));
    // Setting links attaches the label's tap recognizer to it. Clearing them detaches it, and its
    // view becomes null.
    EXPECT_EQ(label->linkTapRecognizer()->view(), label);
    // These are the first, a middle and the last of the 16 characters, so the whole text is the
    // link.
    for (int index : {0, 7, 15}) // any character of the link runs it, once
        tapCharacter(label, text, index);
    EXPECT_EQ(fired, QStringList({"map", "map", "map"}));

    label->setLinks({});
    EXPECT_TRUE(label->testAttribute(Qt::WA_TransparentForMouseEvents));
    EXPECT_EQ(label->linkTapRecognizer()->view(), nullptr);
    tapCharacter(label, text, 3);
    // The count stays 3 because taps after the links are cleared run nothing.
    EXPECT_EQ(fired.size(), 3);
}

TEST_F(LinkLabelTest, MadeWithLinksTakesTapsAtOnce)
{
    const QString text = QStringLiteral("see more");
    LinkLabel* label = make(text, {local(QStringLiteral("more"), QStringLiteral("more"))});
    tapCharacter(label, text, 5);
    // Index 1 is the 'e' of "see", while "more" spans indexes 4 to 7.
    tapCharacter(label, text, 1); // outside the link
    EXPECT_EQ(fired, QStringList({"more"}));
}

TEST_F(LinkLabelTest, EveryMatchingLinkRunsInListOrder)
{
    const QString text = QStringLiteral("one link here");
    LinkLabel* label = make(text, {local(QStringLiteral("link"), QStringLiteral("first")),
                                   local(QStringLiteral("one link"), QStringLiteral("wider")),
                                   local(QStringLiteral("link"), QStringLiteral("second")),
                                   local(QStringLiteral("absent"), QStringLiteral("never")),
                                   local(QString(), QStringLiteral("empty"))});
    // Index 5 is the 'i' of "link" (indexes 4 to 7). It lies inside both "link" and "one link",
    // and they fire in list order, not in order of span width.
    tapCharacter(label, text, 5);
    EXPECT_EQ(fired, QStringList({"first", "wider", "second"}));
}

TEST_F(LinkLabelTest, OnlyTheFirstOccurrenceIsALink)
{
    const QString text = QStringLiteral("ab ab");
    LinkLabel* label = make(text, {local(QStringLiteral("ab"), QStringLiteral("ab"))});
    // Index 4 is in the second "ab". Only the first occurrence, at indexes 0 and 1, is a link.
    tapCharacter(label, text, 4);
    EXPECT_TRUE(fired.isEmpty());
    tapCharacter(label, text, 1);
    EXPECT_EQ(fired, QStringList({"ab"}));
}

TEST_F(LinkLabelTest, TapBesideTheEndHitsTheLastCharacter)
{
    const QString text = QStringLiteral("50.45, 30.52");
    LinkLabel* label = make(text, {local(QStringLiteral("30.52"), QStringLiteral("end"))});
    // x 290 lies past the end of the text in the 300-wide label, yet the tap lands on the last
    // character, which belongs to "30.52".
    tapAt(label, QPointF(290, label->height() / 2.0));
    EXPECT_EQ(fired, QStringList({"end"}));
}

TEST_F(LinkLabelTest, NoTextNoAction)
{
    // No setText call, so attributedText stays nullopt and the tap at (5, 10) finds no character.
    auto* label = new LinkLabel({local(QStringLiteral("x"), QStringLiteral("x"))}, &window);
    label->setGeometry(10, 10, 100, 20);
    label->show();
    tapAt(label, QPointF(5, 10));
    EXPECT_TRUE(fired.isEmpty());
    EXPECT_EQ(label->attributedText(), std::nullopt);
}

TEST_F(LinkLabelTest, TextSystemIsSetUpFromTheLabel)
{
    LinkLabel* label = make(QStringLiteral("text"));
    // Zero padding and a one-line limit keep the container in step with the label, and the
    // container's size equals the label's.
    EXPECT_EQ(label->textContainer().lineFragmentPadding(), 0);
    EXPECT_EQ(label->textContainer().maximumNumberOfLines(), 1);
    EXPECT_EQ(label->textContainer().size(), QSizeF(label->size()));
    ASSERT_EQ(label->layoutManager().textContainers().size(), 1u);
    EXPECT_EQ(label->layoutManager().textContainers().front(), &label->textContainer());
}

} // namespace
