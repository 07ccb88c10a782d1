/*
 * Checks that ui::YestermapUI::container() returns the same di::Container on every call with
 * nothing registered for QWidget. Also checks that ui::reuseIdentifier gives the class's own
 * unqualified name, also for a subclass. The two Q_OBJECT cell classes need the moc include at the
 * end of the file.
 */
#include "ui/ReuseIdentifier.h"
#include "ui/YestermapUI.h"

#include "di/Container.h"

#include <QWidget>

#include <gtest/gtest.h>

namespace uitest {

class SampleCell : public QWidget {
    Q_OBJECT
};

class SpecialCell : public SampleCell {
    Q_OBJECT
};

} // namespace uitest

namespace {

TEST(ModuleTest, RegistryIsOneEmptyContainer)
{
    di::Container& registry = ui::YestermapUI::container();
    EXPECT_EQ(&registry, &ui::YestermapUI::container());
    EXPECT_FALSE(registry.isRegistered<QWidget>());
}

TEST(ModuleTest, ReuseIdentifierIsTheCellTypesOwnName)
{
    EXPECT_EQ(ui::reuseIdentifier<uitest::SampleCell>(), QStringLiteral("SampleCell"));
    EXPECT_EQ(ui::reuseIdentifier<uitest::SpecialCell>(), QStringLiteral("SpecialCell"));
    EXPECT_EQ(ui::reuseIdentifier<QWidget>(), QStringLiteral("QWidget"));
}

} // namespace

#include "ModuleTest.moc"
