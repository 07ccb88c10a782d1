/*
 * Checks map::LabelPlacer on a 512-pixel tile. The tests cover where anchor and offset put a
 * label's box, how text wraps and is centred, when a label is refused for overlapping an earlier
 * one or crossing the tile edge, and how letter spacing and halos change the result. Each test
 * builds a fresh placer and calls place for each label in turn. It then reads placedBoxes or
 * placedCount, or paints the placer with maptest::painted and inspects the pixels.
 */
#include "LabelTestSupport.h"

#include "map/LabelPlacer.h"

#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <functional>

using map::Label;
using map::LabelPlacer;
using map::TextAnchor;
using maptest::boxesOf;
using maptest::pointLabel;

namespace {

const QRectF kTile(0, 0, 512, 512);

// Places one label on an empty placer and returns its first box, or an empty rectangle if nothing
// was placed. The EXPECT makes a refused label fail the calling test.
QRectF placedBox(const Label& label)
{
    LabelPlacer placer(kTile);
    EXPECT_TRUE(placer.place(label));
    return placer.placedBoxes().empty() ? QRectF() : placer.placedBoxes().front().box;
}

bool near(QPointF a, QPointF b) { return std::abs(a.x() - b.x()) < 0.01 && std::abs(a.y() - b.y()) < 0.01; }

} // namespace

TEST(LabelPlacerTest, TheAnchorNamesTheSideOfTheBoxOnThePointMovedByTheOffset)
{
    using Side = std::function<QPointF(const QRectF&)>;
    struct Row {
        const char* name;
        TextAnchor anchor;
        QPointF offset;
        Side side;
    };
    const auto centreY = [](const QRectF& b) { return b.center().y(); };
    const auto centreX = [](const QRectF& b) { return b.center().x(); };
    // Each row names the point of the box that must land on (256,256) plus the offset. For
    // example, Left puts the midpoint of the left edge there, and Top moved by (0,-14) puts the
    // midpoint of the top edge at (256,242).
    const Row rows[] = {
        {"center", TextAnchor::Center, {}, [](const QRectF& b) { return b.center(); }},
        {"left", TextAnchor::Left, {}, [&](const QRectF& b) { return QPointF(b.left(), centreY(b)); }},
        {"right", TextAnchor::Right, {}, [&](const QRectF& b) { return QPointF(b.right(), centreY(b)); }},
        {"top", TextAnchor::Top, {}, [&](const QRectF& b) { return QPointF(centreX(b), b.top()); }},
        {"bottom", TextAnchor::Bottom, {}, [&](const QRectF& b) { return QPointF(centreX(b), b.bottom()); }},
        {"top-left", TextAnchor::TopLeft, {}, [](const QRectF& b) { return b.topLeft(); }},
        {"top-right", TextAnchor::TopRight, {}, [](const QRectF& b) { return b.topRight(); }},
        {"bottom-left", TextAnchor::BottomLeft, {}, [](const QRectF& b) { return b.bottomLeft(); }},
        {"bottom-right", TextAnchor::BottomRight, {}, [](const QRectF& b) { return b.bottomRight(); }},
        {"center moved right and down", TextAnchor::Center, {10, 20}, [](const QRectF& b) { return b.center(); }},
        {"top moved up", TextAnchor::Top, {0, -14}, [&](const QRectF& b) { return QPointF(centreX(b), b.top()); }},
        {"bottom-left moved left", TextAnchor::BottomLeft, {-30, 0}, [](const QRectF& b) { return b.bottomLeft(); }},
    };
    // The size of 'Marienplatz' is measured once, and every row must keep it, since anchor and
    // offset only move the box. The lower bounds stop the check from passing on an empty box.
    const QSizeF size = placedBox(pointLabel(QStringLiteral("Marienplatz"), {256, 256})).size();
    ASSERT_GT(size.width(), 40);
    ASSERT_GT(size.height(), 10);
    for (const Row& row : rows) {
        Label label = pointLabel(QStringLiteral("Marienplatz"), {256, 256});
        label.anchor = row.anchor;
        label.offset = row.offset;
        const QRectF box = placedBox(label);
        EXPECT_TRUE(near(row.side(box), QPointF(256, 256) + row.offset))
            << row.name << ": " << row.side(box).x() << "," << row.side(box).y();
        EXPECT_EQ(box.size(), size) << row.name;
    }
}

TEST(LabelPlacerTest, TextWrapsAtSpacesWithinTheMaximumWidthAndEachLineIsCentred)
{
    // One line of six Ws is the unit for the rest of the test. Without a maxWidth even the long
    // text stays on one line, while a newline in the text doubles the height and keeps the width
    // of the longest line.
    const QSizeF oneLine = placedBox(pointLabel(QStringLiteral("WWWWWW"), {256, 256})).size();
    const QSizeF unwrapped = placedBox(pointLabel(QStringLiteral("WWWWWW ii WWWWWW"), {256, 256})).size();
    EXPECT_NEAR(unwrapped.height(), oneLine.height(), 0.01) << "no maximum width: one line";
    const QSizeF broken = placedBox(pointLabel(QStringLiteral("WWWWWW\nii"), {256, 256})).size();
    EXPECT_NEAR(broken.height(), 2 * oneLine.height(), 0.5) << "a line break of the text's own";
    EXPECT_NEAR(broken.width(), oneLine.width(), 0.5);

    Label label = pointLabel(QStringLiteral("WWWWWW ii WWWWWW"), {256, 256});
    // A maxWidth only 4 pixels wider than six Ws leaves no room for another word beside either
    // long one. The text therefore breaks at both spaces, giving three lines, as the expected
    // height shows.
    label.maxWidth = oneLine.width() + 4;
    LabelPlacer placer(kTile);
    ASSERT_TRUE(placer.place(label));
    const QRectF box = placer.placedBoxes().front().box;
    EXPECT_NEAR(box.height(), 3 * oneLine.height(), 0.5);
    EXPECT_NEAR(box.width(), oneLine.width(), 0.5);

    // The short middle line's ink is centred under the long ones.
    const QImage image = maptest::painted(placer, kTile.size().toSize());
    const int lineHeight = int(oneLine.height());
    // middle covers the band of the second line. It is shrunk by a pixel at top and bottom to
    // leave out the other lines' ink, and widened by 2 pixels on each side so an off-centre line
    // would still show whole.
    const QRect middle(int(box.left()) - 2, int(box.top()) + lineHeight + 1, int(box.width()) + 4, lineHeight - 2);
    const QRect ink = maptest::inkBounds(image, middle);
    ASSERT_FALSE(ink.isEmpty());
    // The ink of 'ii' must be narrow, and its centre must lie within 2 pixels of the box centre.
    EXPECT_LT(ink.width(), box.width() / 3);
    EXPECT_NEAR(QRectF(ink).center().x(), box.center().x(), 2.0);
}

TEST(LabelPlacerTest, ALabelOverAnEarlierOneIsRefusedUnlessTheFlagsAllowIt)
{
    struct Row {
        const char* name;
        bool firstIgnoresPlacement;
        bool firstAllowsOverlap;
        bool secondAllowsOverlap;
        bool secondIgnoresPlacement;
        bool secondPlaced;
    };
    // ignorePlacement on a placed label lets later labels overlap it, and allowOverlap lets a
    // label be placed over earlier ones. The last two rows show that neither flag works the other
    // way round.
    const Row rows[] = {
        {"plain", false, false, false, false, false},
        {"second may overlap", false, false, true, false, true},
        {"first lets others overlap it", true, false, false, false, true},
        {"first may overlap, but blocks", false, true, false, false, false},
        {"second lets others overlap it, but may not", false, false, false, true, false},
    };
    for (const Row& row : rows) {
        LabelPlacer placer(kTile);
        Label first = pointLabel(QStringLiteral("Altstadt"), {200, 200});
        first.ignorePlacement = row.firstIgnoresPlacement;
        first.allowOverlap = row.firstAllowsOverlap;
        // (210,204) lies so close to (200,200) that the two boxes overlap; the plain row's refusal
        // relies on that.
        Label second = pointLabel(QStringLiteral("Hauptbahnhof"), {210, 204});
        second.allowOverlap = row.secondAllowsOverlap;
        second.ignorePlacement = row.secondIgnoresPlacement;
        ASSERT_TRUE(placer.place(first)) << row.name;
        EXPECT_EQ(placer.place(second), row.secondPlaced) << row.name;
        EXPECT_EQ(placer.placedCount(), row.secondPlaced ? 2 : 1) << row.name;
    }
    // Far apart, both are shown.
    LabelPlacer placer(kTile);
    EXPECT_TRUE(placer.place(pointLabel(QStringLiteral("Altstadt"), {100, 100})));
    EXPECT_TRUE(placer.place(pointLabel(QStringLiteral("Hauptbahnhof"), {300, 300})));
}

TEST(LabelPlacerTest, ALabelCrossingTheTileEdgeIsRefused)
{
    const QPointF points[] = {{10, 256}, {502, 256}, {256, 3}, {256, 509}, {0, 0}, {-50, 256}};
    for (const QPointF& point : points) {
        LabelPlacer placer(kTile);
        EXPECT_FALSE(placer.place(pointLabel(QStringLiteral("Schwabing"), point))) << point.x() << "," << point.y();
        EXPECT_EQ(placer.placedCount(), 0);
    }
    // Moved inside by its anchor, the same label fits at the edge.
    Label label = pointLabel(QStringLiteral("Schwabing"), {1, 256});
    // Anchored Left at x=1, the box grows inwards from the edge, so the same text now fits.
    label.anchor = TextAnchor::Left;
    LabelPlacer placer(kTile);
    EXPECT_TRUE(placer.place(label));
    // An empty text is no label.
    EXPECT_FALSE(placer.place(pointLabel(QStringLiteral("  "), {256, 256})));
}

TEST(LabelPlacerTest, ManyLabelsArePlacedWithoutOverlapInsideTheTile)
{
    const QStringList names{QStringLiteral("Au"), QStringLiteral("Maxvorstadt"), QStringLiteral("Sendling-Westpark"),
                            QStringLiteral("Neuhausen Nymphenburg"), QStringLiteral("Isar"), QStringLiteral("Giesing")};
    // A fixed seed makes the 600 tries repeat identically on every run, which keeps the count
    // bounds below stable.
    QRandomGenerator random(17);
    LabelPlacer placer(kTile);
    int tried = 0;
    for (; tried < 600; ++tried) {
        // Positions range from -24 to 536, reaching past every tile edge, so some labels cross the
        // border.
        const QPointF at(random.bounded(560.0) - 24, random.bounded(560.0) - 24);
        const QString& name = names[random.bounded(int(names.size()))];
        if (tried % 4 == 0) {
            const qreal angle = random.bounded(3.14);
            const QPointF step(std::cos(angle) * 40, std::sin(angle) * 40);
            placer.place(maptest::lineLabel(name, QPolygonF{at - 3 * step, at - step, at + step, at + 3 * step}));
        } else {
            Label label = pointLabel(name, at);
            label.maxWidth = 90;
            placer.place(label);
        }
    }
    const auto& boxes = placer.placedBoxes();
    EXPECT_GT(placer.placedCount(), 40);
    EXPECT_LT(placer.placedCount(), tried / 2);
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        EXPECT_TRUE(kTile.contains(boxes[i].box)) << i;
        for (std::size_t j = i + 1; j < boxes.size(); ++j) {
            // One label can own several boxes, so boxes sharing a label are skipped; only boxes of
            // different labels must not intersect.
            if (boxes[i].label == boxes[j].label)
                continue;
            const QRectF overlap = boxes[i].box & boxes[j].box;
            EXPECT_TRUE(overlap.isEmpty()) << "labels " << boxes[i].label << " and " << boxes[j].label;
        }
    }
}

TEST(LabelPlacerTest, LetterSpacingWidensTheTextByItsSpacingPerLetter)
{
    const QString text = QStringLiteral("Marienplatz");
    const qreal plain = placedBox(pointLabel(text, {256, 256})).width();
    Label spaced = pointLabel(text, {256, 256});
    spaced.letterSpacing = 2;
    // Eleven letters with a spacing of 2 should widen the box by about 22 pixels. The tolerance of
    // 2.5 covers whether spacing follows the last letter, and rounding.
    EXPECT_NEAR(placedBox(spaced).width() - plain, 2 * text.size(), 2.5);
}

TEST(LabelPlacerTest, HalosLieUnderEveryTextOfTheTile)
{
    // A dark label, then one over it (allowed to overlap) with a wide white halo. On white, a
    // white halo under every text changes nothing; drawn over the first text it would hide it.
    Label first = pointLabel(QStringLiteral("Altstadt"), {256, 256});
    first.color = Qt::black;
    Label second = pointLabel(QStringLiteral("Lehel"), {262, 258});
    second.color = Qt::blue;
    second.haloColor = Qt::white;
    second.allowOverlap = true;

    // Places the dark label and then the blue one with the given halo width, stores the first
    // label's box in area, and paints both on white.
    const auto paintBoth = [&](qreal haloWidth, QRect* area) {
        LabelPlacer placer(kTile);
        Label withHalo = second;
        withHalo.haloWidth = haloWidth;
        EXPECT_TRUE(placer.place(first));
        EXPECT_TRUE(placer.place(withHalo));
        *area = placer.placedBoxes().front().box.toAlignedRect();
        return maptest::painted(placer, kTile.size().toSize(), Qt::white);
    };
    QRect area;
    const QImage withoutHalo = paintBoth(0, &area);
    const QImage withHalo = paintBoth(6, &area);
    // Pixels over the first label stay the same with halo widths 0 and 6, which shows the white
    // halo lies beneath both texts. The next check makes sure that area does hold ink.
    EXPECT_EQ(withHalo.copy(area), withoutHalo.copy(area));
    EXPECT_FALSE(maptest::inkBounds(withoutHalo, area, Qt::white).isEmpty());

    // On a transparent tile the halo shows around the second text.
    LabelPlacer placer(kTile);
    placer.place(first);
    second.haloWidth = 6;
    placer.place(second);
    const QImage image = maptest::painted(placer, kTile.size().toSize());
    const QRect secondArea = placer.placedBoxes().back().box.toAlignedRect().adjusted(-6, -6, 6, 6);
    // Counts opaque white pixels around the second label, whose box is grown by the halo width of
    // 6; the halo should leave well over 100 of them.
    int white = 0;
    for (int y = secondArea.top(); y <= secondArea.bottom(); ++y) {
        for (int x = secondArea.left(); x <= secondArea.right(); ++x)
            white += image.pixel(x, y) == qRgba(255, 255, 255, 255);
    }
    EXPECT_GT(white, 100);
}
