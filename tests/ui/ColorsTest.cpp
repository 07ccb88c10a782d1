/*
 * Checks ui::colorFromHex against a table of accepted and rejected texts, the fixed Colors
 * palette, and the blend Colors::colorForYear makes from red to yellow across a year range. The
 * table shows ends trimmed of whitespace, punctuation and emoji, 3-, 6- and 8-digit layouts with
 * the 8-digit one alpha-first, and opaque black for text that fits no layout. Year colours are
 * compared per channel with a small tolerance because the blend gives fractional components.
 */
#include "ui/Colors.h"

#include <gtest/gtest.h>

using ui::Colors;

namespace {

// Compares float channels within 1e-4 rather than requiring exact QColor equality.
void expectColor(const QColor& color, double r, double g, double b, double a)
{
    EXPECT_NEAR(color.redF(), r, 1e-4);
    EXPECT_NEAR(color.greenF(), g, 1e-4);
    EXPECT_NEAR(color.blueF(), b, 1e-4);
    EXPECT_NEAR(color.alphaF(), a, 1e-4);
}

TEST(ColorsTest, HexTexts)
{
    struct Case {
        const char* text;
        int r, g, b, a;
    };
    // For example, "#12345" has five digits, which fits no layout, so it reads as opaque black.
    // "#80FF0000" is alpha 128 over red 255.
    const Case cases[] = {
        {"#FFF", 255, 255, 255, 255},
        {"#D43433", 212, 52, 51, 255},
        {"D43433", 212, 52, 51, 255},
        {"#80FF0000", 255, 0, 0, 128},
        {" \n#181E24\t\n", 0x18, 0x1E, 0x24, 255},
        {"#12345", 0, 0, 0, 255},
        {"", 0, 0, 0, 255},
        {"#GGG", 0, 0, 0, 255},
        {"0x00FFFF", 0, 255, 255, 0},
        {"#abc", 0xAA, 0xBB, 0xCC, 255},
        {"##D43433##", 212, 52, 51, 255},         // every non-alphanumeric end character goes
        {"#12 456", 0, 0, 0x12, 255},             // six characters, digits up to the blank
        {"#FFFFFFFFFFFFFFFFFFFF", 0, 0, 0, 255}, // too long for any layout (and for 64 bits)
        {"#ÅBC", 0, 0, 0, 255},                   // a letter that is not a digit reads nothing
        {"\xF0\x9F\x98\x80#FFF\xF0\x9F\x98\x80", 255, 255, 255, 255}, // emoji around are trimmed
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // fromUtf8 makes the non-ASCII rows reach the parser as real characters.
        const QColor color = ui::colorFromHex(QString::fromUtf8(c.text));
        EXPECT_EQ(color, QColor(c.r, c.g, c.b, c.a));
    }
}

TEST(ColorsTest, NamedColours)
{
    EXPECT_EQ(Colors::red(), QColor(0xD4, 0x34, 0x33));
    EXPECT_EQ(Colors::yellow(), QColor(0xDE, 0xCD, 0x71));
    EXPECT_EQ(Colors::darkRed(), QColor(0xD0, 0x2B, 0x29));
    EXPECT_EQ(Colors::paleYellow(), QColor(0xFF, 0xEE, 0xA5));
    EXPECT_EQ(Colors::brightRed(), QColor(0xE9, 0x2D, 0x2C));
    EXPECT_EQ(Colors::nearBlack(), QColor(0x18, 0x1E, 0x24));
    expectColor(Colors::translucentBrown(), 0x45 / 255.0, 0x21 / 255.0, 0x26 / 255.0, 0.4);
    expectColor(Colors::lightGray(), 2 / 3.0, 2 / 3.0, 2 / 3.0, 1);
    // Each call returns a reference to one shared instance, so repeated calls give the same
    // address.
    EXPECT_EQ(&Colors::red(), &Colors::red()); // made once and shared
}

TEST(ColorsTest, YearColours)
{
    struct Case {
        qint64 year, from, to;
        double r, g, b;
    };
    // A year at or after `to` gives (222,205,113) and one at or before `from` gives (212,52,51);
    // years in between mix linearly. 1913 is 87 of 174 years into 1826..2000, so green is 52 +
    // 0.5*153 = 128.5.
    const Case cases[] = {
        {2000, 1826, 2000, 222 / 255.0, 205 / 255.0, 113 / 255.0},
        {2024, 1826, 2000, 222 / 255.0, 205 / 255.0, 113 / 255.0},
        {1826, 1826, 2000, 212 / 255.0, 52 / 255.0, 51 / 255.0},
        {1700, 1826, 2000, 212 / 255.0, 52 / 255.0, 51 / 255.0},
        {1913, 1826, 2000, 217 / 255.0, 128.5 / 255.0, 82 / 255.0},
        {2000, 2000, 2000, 222 / 255.0, 205 / 255.0, 113 / 255.0}, // the first test wins
        {1999, 2000, 2000, 212 / 255.0, 52 / 255.0, 51 / 255.0},
        {1, 0, 4, (212 + 0.25 * 10) / 255.0, (52 + 0.25 * 153) / 255.0, (51 + 0.25 * 62) / 255.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.year << " in " << c.from << "..." << c.to);
        expectColor(Colors::colorForYear(c.year, c.from, c.to), c.r, c.g, c.b, 1);
    }
    // Extreme ranges neither overflow nor divide by zero.
    EXPECT_EQ(Colors::colorForYear(0, std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::max()).isValid(), true);
}

} // namespace
