#include "ui/Fonts.h"

#include <QFontInfo>

#include <gtest/gtest.h>

namespace {

TEST(FontsTest, IdealistSansIsInterAtTwelvePoints)
{
    const bool found = ui::Fonts::registerFonts();
    EXPECT_EQ(ui::Fonts::registerFonts(), found); // later calls repeat the first answer
    const QFont font = ui::Fonts::regular();
    EXPECT_EQ(font.family(), QStringLiteral("IdealistSans"));
    EXPECT_EQ(font.pixelSize(), 12);
    // The bootstrap script installs Inter; without it the system font stands in.
    if (found)
        EXPECT_EQ(QFontInfo(font).family(), QStringLiteral("Inter"));
    else
        EXPECT_FALSE(QFontInfo(font).family().isEmpty());
    EXPECT_TRUE(found) << "the Inter font is missing: run scripts/bootstrap.sh";
}

} // namespace
