/*
 * Checks the kit's text measuring and layout against Qt's own font metrics for one fixed 14-pixel
 * font. The tests cover `boundingRect` under each drawing option and finding characters from
 * points with a layout manager. They also cover how a Label wraps, caps its lines and fills in
 * default attributes, that underlines draw ink below the baseline, and how a horizontal stack
 * spaces, centres and skips hidden views.
 */
#include "kit/Label.h"
#include "kit/StackView.h"
#include "kit/TextMeasurement.h"
#include "kit/TextSystem.h"
#include "kit/ViewSupport.h"

#include "Rendering.h"

#include <QFontMetricsF>

#include <gtest/gtest.h>

using namespace kit;

namespace {

// A pixel size, not a point size, makes the measurements independent of screen resolution.
QFont testFont()
{
    QFont font;
    font.setPixelSize(14);
    return font;
}

TEST(TextTest, BoundingRectOfOneLineAndOfWrappedLines)
{
    const QFont font = testFont();
    const QFontMetricsF metrics(font);
    const QRectF one = boundingRect(QStringLiteral("1913"), font);
    EXPECT_EQ(one.topLeft(), QPointF(0, 0));
    EXPECT_NEAR(one.width(), metrics.horizontalAdvance(QStringLiteral("1913")), 0.01);
    EXPECT_NEAR(one.height(), metrics.lineSpacing(), 1.0); // one line of the font

    // Line spacing is the font height plus leading. With only the line-fragment option, the height
    // drops to the font height.
    const QRectF noLeading = boundingRect(QStringLiteral("1913"), font, unlimitedSize,
                                          DrawingOption::usesLineFragmentOrigin);
    EXPECT_LE(noLeading.height(), one.height());
    EXPECT_NEAR(noLeading.height(), metrics.height(), 1.0);

    // With no options at all, the origin is the baseline, so the rectangle starts one ascent above
    // it.
    const QRectF baseline = boundingRect(QStringLiteral("1913"), font, unlimitedSize, DrawingOptions());
    EXPECT_NEAR(baseline.top(), -metrics.ascent(), 0.01);

    const QString longText = QStringLiteral("several words that will not fit on one short line");
    const QRectF wrapped = boundingRect(longText, font, QSizeF(80, unlimitedExtent));
    EXPECT_LE(wrapped.width(), 80);
    EXPECT_GT(wrapped.height(), 2 * one.height());
    EXPECT_EQ(boundingRect(QString(), font).size(), QSizeF(0, 0));
}

TEST(TextTest, CharacterIndexAtAPoint)
{
    QFont font = testFont();
    TextStorage storage(AttributedString(QStringLiteral("abc def"), {font, Qt::black, false}));
    LayoutManager manager;
    TextContainer container(QSizeF(300, 100));
    // Zero padding makes x map directly onto character advances.
    container.setLineFragmentPadding(0);
    manager.addTextContainer(&container);
    // Without storage attached, any point gives index 0.
    EXPECT_EQ(manager.characterIndex(QPointF(1, 1), container), 0); // no storage yet
    storage.addLayoutManager(&manager);
    EXPECT_EQ(manager.textStorage(), &storage);

    const QFontMetricsF metrics(font);
    const qreal before = metrics.horizontalAdvance(QStringLiteral("abc ")); // where the 'd' starts
    // "abc " is 4 characters, so a point 1 past its advance falls in 'd', at index 4.
    EXPECT_EQ(manager.characterIndex(QPointF(before + 1, 5), container), 4);
    EXPECT_EQ(manager.characterIndex(QPointF(-20, 5), container), 0);
    // Past the end of "abc def", the answer is 6, the last character, and never the length 7.
    EXPECT_EQ(manager.characterIndex(QPointF(250, 5), container), 6); // beside the end: the last
    EXPECT_EQ(manager.characterIndex(QPointF(before + 1, 90), container), 4); // below: the last line

    // Two lines: a point on the second line finds its characters.
    storage.setText(AttributedString(QStringLiteral("abc\ndef"), {font, {}, false}));
    // The newline is index 3, so the first character of the second line is index 4.
    EXPECT_EQ(manager.characterIndex(QPointF(1, metrics.lineSpacing() + 2), container), 4);
    storage.setText(AttributedString());
    EXPECT_EQ(manager.characterIndex(QPointF(1, 1), container), 0);
}

TEST(TextTest, LabelSizesAndWrapsItsText)
{
    Label label;
    label.setFont(testFont());
    EXPECT_EQ(label.attributedText(), std::nullopt);
    EXPECT_EQ(label.sizeHint(), QSize(0, 0));
    label.setText(QStringLiteral("one two three four five six"));
    const QSize natural = label.sizeHint();
    // Only when the line limit is lifted does the label's height depend on its width.
    EXPECT_FALSE(label.hasHeightForWidth()); // one line
    label.setNumberOfLines(0);
    EXPECT_TRUE(label.hasHeightForWidth());
    // A width beyond the natural width keeps the text on one line.
    EXPECT_EQ(label.heightForWidth(natural.width() + 10), natural.height());
    EXPECT_GT(label.heightForWidth(natural.width() / 3), 2 * natural.height());
    label.setNumberOfLines(2);
    // The two-line cap makes a third of the width measure the same as just over half, where two
    // lines suffice.
    EXPECT_EQ(label.heightForWidth(natural.width() / 3), label.heightForWidth(natural.width() / 2 + 1));

    // Runs without attributes of their own take the label's font and colour.
    label.setTextColor(Qt::red);
    const auto text = label.attributedText();
    ASSERT_TRUE(text.has_value());
    ASSERT_EQ(text->runs().size(), 1);
    EXPECT_EQ(text->runs().first().attributes.color, QColor(Qt::red));
    EXPECT_EQ(text->runs().first().attributes.font->pixelSize(), 14);
}

TEST(TextTest, UnderlinedRunsAreDrawnWithALine)
{
    // Counts mostly opaque pixels from an estimate of the baseline down, where only an underline
    // or descenders can leave ink.
    auto inkBelowBaseline = [](bool underline) {
        Label label;
        label.setAttributedText(AttributedString(QStringLiteral("aaaa"), {testFont(), QColor(Qt::black), underline}));
        label.resize(label.sizeHint());
        const QImage image = kittest::render(&label);
        // The estimate assumes the line is centred vertically. For example, height 17, ascent 13
        // and descent 4 give (17 + 13 - 4) / 2 = 13.
        const int baseline = int((label.height() + QFontMetrics(testFont()).ascent() - QFontMetrics(testFont()).descent()) / 2.0);
        int ink = 0;
        for (int y = baseline; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                ink += qAlpha(image.pixel(x, y)) > 128 ? 1 : 0;
        return ink;
    };
    // "aaaa" has no descenders, so the extra ink must come from the underline.
    EXPECT_GT(inkBelowBaseline(true), inkBelowBaseline(false) + 10);
}

TEST(TextTest, HorizontalStackSpacesCentresAndSkipsHiddenViews)
{
    StackView stack(Qt::Horizontal);
    stack.setSpacing(8);
    stack.setAlignment(StackAlignment::center);
    auto* icon = new View();
    icon->setFixedSize(20, 20);
    auto* label = new Label(QStringLiteral("text"));
    label->setFont(testFont());
    stack.addArrangedSubview(icon);
    stack.addArrangedSubview(label);
    stack.resize(200, 40);
    layoutIfNeeded(&stack);
    // The 20-high icon is centred in the 40-high stack, so it sits at y 10.
    EXPECT_EQ(icon->geometry(), QRect(0, 10, 20, 20));
    // 20 for the icon plus 8 of spacing places the label at 28, and the label fills the rest of
    // the 200 width.
    EXPECT_EQ(label->x(), 28);
    EXPECT_EQ(label->x() + label->width(), 200);
    EXPECT_NEAR(label->y() + label->height() / 2.0, 20, 1);

    icon->hide();
    layoutIfNeeded(&stack);
    // A hidden icon takes neither room nor spacing.
    EXPECT_EQ(label->x(), 0);
    EXPECT_EQ(label->width(), 200);
}

} // namespace
