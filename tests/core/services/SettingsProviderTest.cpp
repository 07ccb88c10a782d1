/*
 * Tests the settings provider's fixed year range and API path, and that the base address comes
 * without a trailing slash, including when it is set from the environment.
 */
#include "core/SettingsProviderService.h"

#include <gtest/gtest.h>

TEST(SettingsProvider, FixedValues)
{
    core::SettingsProviderService settings;
    EXPECT_EQ(settings.firstYear(), 1826);
    EXPECT_EQ(settings.lastYear(), 2000);
    EXPECT_EQ(settings.apiPath(), "api2");
    EXPECT_FALSE(settings.baseAddress().isEmpty());
    EXPECT_FALSE(settings.baseAddress().endsWith('/'));
}

TEST(SettingsProvider, BaseAddressHonoursTheEnvironmentOverride)
{
    qputenv("YESTERMAP_ARCHIVE_URL", "http://127.0.0.1:1234/");
    EXPECT_EQ(core::SettingsProviderService().baseAddress(), "http://127.0.0.1:1234");
    qunsetenv("YESTERMAP_ARCHIVE_URL");
}
