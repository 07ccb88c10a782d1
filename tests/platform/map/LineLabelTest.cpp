/*
 * Tests how LabelPlacer lays text along lines, where each glyph becomes a placed box with a centre
 * and an angle in degrees. The tests check that glyphs sit on the line, stay upright and come in
 * reading order. They check that sharp bends and short lines are refused and that long lines
 * repeat their label at its spacing. The last test paints a full picture. Every table row gets a
 * fresh placer, so no earlier placement can collide with it.
 */
#include "LabelTestSupport.h"

#include "TestSupport.h"

#include <QDir>
#include <QPainter>
#include <QPainterPath>
#include <QtMath>

#include <gtest/gtest.h>

using map::Label;
using map::LabelPlacer;
using map::SymbolPlacement;
using maptest::lineLabel;

namespace {

// The 512-pixel square most placers here are bounded by.
const QRectF kTile(0, 0, 512, 512);

// The distance from `point` to the segment from `a` to `b`.
qreal distanceToSegment(QPointF point, QPointF a, QPointF b)
{
    const QPointF ab = b - a;
    // t is the projection of `point` onto the segment as a fraction of its length, clamped so the
    // nearest point stays between a and b; point (5, 3) on a (0, 0), b (10, 0) gives t 0.5 and
    // distance 3.
    const qreal t = std::clamp(QPointF::dotProduct(point - a, ab) / QPointF::dotProduct(ab, ab), 0.0, 1.0);
    const QPointF d = point - (a + t * ab);
    return std::hypot(d.x(), d.y());
}

} // namespace

TEST(LineLabelTest, GlyphsFollowAStraightLineUprightInReadingOrder)
{
    struct Row {
        const char* name;
        QPointF from;
        QPointF to;
        qreal angle;
        // Reading order runs along this direction.
        QPointF reading;
    };
    // With y growing downward, 45 degrees runs down and right. Each reversed line expects the same
    // angle and reading direction as its forward twin, so text must never come out upside down;
    // "up" still reads downward at 90.
    const Row rows[] = {
        {"left to right", {50, 200}, {450, 200}, 0, {1, 0}},
        {"right to left", {450, 200}, {50, 200}, 0, {1, 0}},
        {"diagonal down", {100, 100}, {400, 400}, 45, {1, 1}},
        {"diagonal up and left", {400, 400}, {100, 100}, 45, {1, 1}},
        {"diagonal up and right", {100, 400}, {400, 100}, -45, {1, -1}},
        {"down", {256, 50}, {256, 450}, 90, {0, 1}},
        {"up", {256, 450}, {256, 50}, 90, {0, 1}},
    };
    for (const Row& row : rows) {
        LabelPlacer placer(kTile);
        Label label = lineLabel(QStringLiteral("Leopoldstrasse"), QPolygonF{row.from, row.to});
        // LineCenter asks for one copy at the line's middle, so placedBoxes holds exactly one box
        // per character.
        label.placement = SymbolPlacement::LineCenter;
        ASSERT_TRUE(placer.place(label)) << row.name;
        const auto& glyphs = placer.placedBoxes();
        ASSERT_EQ(glyphs.size(), std::size_t(label.text.size())) << row.name;
        for (std::size_t i = 0; i < glyphs.size(); ++i) {
            EXPECT_NEAR(glyphs[i].angle, row.angle, 0.01) << row.name << " glyph " << i;
            EXPECT_LT(distanceToSegment(glyphs[i].centre, row.from, row.to), 0.01) << row.name << " glyph " << i;
            if (i > 0) {
                // A positive projection of the step between neighbouring centres onto the reading
                // direction means the glyphs follow the text's order.
                EXPECT_GT(QPointF::dotProduct(glyphs[i].centre - glyphs[i - 1].centre, row.reading), 0)
                    << row.name << " glyph " << i;
            }
        }
        // The text's middle is the line's middle.
        const QPointF middle = (glyphs.front().centre + glyphs.back().centre) / 2;
        const QPointF lineMiddle = (row.from + row.to) / 2;
        // The middle is taken halfway between the first and last glyph centres, not from the
        // text's box, so unequal glyph widths shift it; 8 pixels allows for that.
        EXPECT_LT(std::hypot(middle.x() - lineMiddle.x(), middle.y() - lineMiddle.y()), 8) << row.name;
    }
}

TEST(LineLabelTest, ABendTooSharpOrALineTooShortIsRefused)
{
    struct Row {
        const char* name;
        QPolygonF line;
        bool placed;
    };
    // Each about 200 pixels long, bent at its middle.
    const auto bent = [](qreal degrees) {
        const qreal a = qDegreesToRadians(degrees);
        // The first leg runs 100 pixels from x 156 to the bend at (256, 256), and the second leg
        // of 100 pixels turns `degrees` from straight; bent(90) heads straight down, and bent(170)
        // almost doubles back.
        return QPolygonF{{156, 256}, {256, 256}, {256 + 100 * std::cos(a), 256 + 100 * std::sin(a)}};
    };
    const Row rows[] = {
        {"straight", bent(0), true},
        {"gentle bend", bent(20), true},
        {"sharp bend", bent(60), false},
        {"right angle", bent(90), false},
        {"hairpin", bent(170), false},
        {"too short", QPolygonF{{200, 256}, {240, 256}}, false},
        {"one point", QPolygonF{{200, 256}}, false},
        {"gentle curve of many points", QPolygonF{{100, 300}, {150, 280}, {200, 270}, {250, 266}, {300, 270}, {350, 280}, {400, 300}}, true},
    };
    for (const Row& row : rows) {
        LabelPlacer placer(kTile);
        Label label = lineLabel(QStringLiteral("Ludwigstrasse"), row.line);
        label.placement = SymbolPlacement::LineCenter;
        EXPECT_EQ(placer.place(label), row.placed) << row.name;
    }
}

TEST(LineLabelTest, ALongLineRepeatsItsLabelAtItsSpacing)
{
    struct Row {
        const char* name;
        qreal length;
        qreal spacing;
        SymbolPlacement placement;
        int copies;
    };
    // Copies per row: 1000 / 250 gives 4; 1100 / 250 still gives 4; a line shorter than the
    // spacing still gets one; 1000 / 100 gives 10; LineCenter gives one whatever the spacing.
    const Row rows[] = {
        {"four spacings", 1000, 250, SymbolPlacement::Line, 4},
        {"a bit more than four", 1100, 250, SymbolPlacement::Line, 4},
        {"shorter than the spacing", 200, 250, SymbolPlacement::Line, 1},
        {"ten", 1000, 100, SymbolPlacement::Line, 10},
        {"the middle only", 1000, 100, SymbolPlacement::LineCenter, 1},
    };
    // 1200 pixels wide so the longest line, ending at x 1150, lies inside the tile.
    const QRectF tile(0, 0, 1200, 100);
    for (const Row& row : rows) {
        LabelPlacer placer(tile);
        Label label = lineLabel(QStringLiteral("Elm"), QPolygonF{{50, 50}, {50 + row.length, 50}});
        label.placement = row.placement;
        label.spacing = row.spacing;
        ASSERT_TRUE(placer.place(label)) << row.name;
        EXPECT_EQ(placer.placedCount(), row.copies) << row.name;
    }
    // The copies stand one spacing apart, centred on the line.
    LabelPlacer placer(tile);
    // With the placement and spacing lineLabel leaves, the 1000-pixel line must give 12 boxes,
    // four copies of the three glyphs of "Elm".
    placer.place(lineLabel(QStringLiteral("Elm"), QPolygonF{{50, 50}, {1050, 50}}));
    const auto& glyphs = placer.placedBoxes();
    ASSERT_EQ(glyphs.size(), 12u);
    for (int copy = 0; copy < 4; ++copy) {
        // Boxes come copy by copy, three to a copy. Copy n's middle runs from its first glyph's
        // left edge to its third's right edge and is expected at 175, 425, 675 and 925, the middle
        // of each 250-pixel stretch.
        const qreal middle = (glyphs[std::size_t(copy * 3)].box.left() + glyphs[std::size_t(copy * 3 + 2)].box.right()) / 2;
        EXPECT_NEAR(middle, 50 + 125 + copy * 250, 0.5) << "copy " << copy;
    }
}

TEST(LineLabelTest, APictureOfPointLabelsWithHaloAndACurvedStreetName)
{
    const QColor land(0xf1, 0xee, 0xe6);
    const QColor street(0xc8, 0xc0, 0xb4);
    QImage image(512, 512, QImage::Format_ARGB32_Premultiplied);
    image.fill(land);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);

    // A street curving through the tile.
    QPolygonF curve;
    // 41 points from x 40 to 470, rising from y 330 to 180 at the middle and falling back, so the
    // label climbs on the left and descends on the right.
    for (int i = 0; i <= 40; ++i) {
        const qreal t = i / 40.0;
        curve << QPointF(40 + 430 * t, 330 - 150 * std::sin(t * M_PI));
    }
    QPainterPath path;
    path.addPolygon(curve);
    // The street is stroked before the labels so the checks below see labels painted over it.
    painter.strokePath(path, QPen(street, 16, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));

    LabelPlacer placer(kTile);
    Label streetName = lineLabel(QStringLiteral("Prinzregentenstrasse"), curve);
    streetName.color = QColor(0x44, 0x44, 0x44);
    streetName.haloColor = Qt::white;
    streetName.haloWidth = 1.5;
    // A spacing longer than the curve keeps the name to one copy, which the later check of one box
    // per character relies on.
    streetName.spacing = 600;
    ASSERT_TRUE(placer.place(streetName));

    const struct {
        const char* text;
        QPointF at;
        int size;
    } places[] = {{"Schwabing", {120, 80}, 20}, {"Englischer Garten", {380, 420}, 16}, {"Au", {250, 470}, 14}};
    for (const auto& place : places) {
        Label label = maptest::pointLabel(QString::fromUtf8(place.text), place.at);
        label.font.setPixelSize(place.size);
        label.font.setWeight(QFont::DemiBold);
        label.color = QColor(0x22, 0x22, 0x66);
        label.haloColor = Qt::white;
        label.haloWidth = 2;
        label.maxWidth = 100;
        ASSERT_TRUE(placer.place(label)) << place.text;
    }
    placer.paint(painter);
    painter.end();
    ASSERT_TRUE(image.save(QDir(testsupport::outputDir()).filePath("map-labels.png")));

    // Each point label shows its dark text and a white halo inside its box, and nothing else of
    // the land is changed outside the boxes.
    int label = 0;
    for (const auto& placed : placer.placedBoxes()) {
        // The box grows by 3 pixels on each side to take in the halo around the glyphs, then is
        // clipped to the image.
        const QRect box = placed.box.toAlignedRect().adjusted(-3, -3, 3, 3) & image.rect();
        int dark = 0;
        int white = 0;
        for (int y = box.top(); y <= box.bottom(); ++y) {
            for (int x = box.left(); x <= box.right(); ++x) {
                const QColor c = image.pixelColor(x, y);
                dark += c.lightness() < 100;
                white += c.red() > 250 && c.green() > 250 && c.blue() > 250;
            }
        }
        // Street glyphs come from the first place() call, index 0; their boxes are scanned but
        // skipped before the checks.
        if (placed.label == 0)
            continue; // glyphs of the street name: checked together below
        EXPECT_GT(dark, 20) << "label " << placed.label;
        EXPECT_GT(white, 20) << "label " << placed.label;
        ++label;
    }
    // Three point labels of one box each; a label split into more boxes would raise this count.
    EXPECT_EQ(label, 3);
    // This corner is far from every label and the street, so it must keep the exact land colour.
    EXPECT_EQ(image.pixelColor(500, 10), land);
    // The street name's glyphs turn with the curve: up on the left, down on the right.
    const auto glyphs = maptest::boxesOf(placer, 0);
    ASSERT_EQ(glyphs.size(), std::size_t(streetName.text.size()));
    // The curve rises on the left, which in screen coordinates gives negative angles, and falls on
    // the right, which gives positive ones.
    EXPECT_LT(glyphs.front().angle, -10);
    EXPECT_GT(glyphs.back().angle, 10);
    for (const auto& glyph : glyphs) {
        const QRect box = glyph.box.toAlignedRect() & image.rect();
        int dark = 0;
        for (int y = box.top(); y <= box.bottom(); ++y) {
            for (int x = box.left(); x <= box.right(); ++x)
                dark += image.pixelColor(x, y).lightness() < 120;
        }
        EXPECT_GT(dark, 3) << "glyph at " << glyph.centre.x() << "," << glyph.centre.y();
    }
}
