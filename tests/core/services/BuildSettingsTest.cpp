/*
 * Tests the build-time settings and their environment overrides. Each backend address reads its
 * own variable and falls back to a built-in value when that variable is unset. The maps key is
 * taken from the environment only when a place or geocoder address is overridden, and the version
 * and user agent match the project's. The tests change process-wide environment variables and
 * unset each one they set.
 */
#include "core/Config/BuildSettings.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// Pairs an environment variable with the setting it should override; read wraps the static
// accessor so the table can be looped over.
struct BackendSetting {
    const char* variable;
    std::function<QString()> read;
};

const BackendSetting kBackendSettings[] = {
    {"YESTERMAP_DATABASE_URL", &core::BuildSettings::databaseAddress},
    {"YESTERMAP_FUNCTIONS_URL", &core::BuildSettings::functionsAddressTemplate},
    {"YESTERMAP_FUNCTIONS_REGION", &core::BuildSettings::functionsRegion},
    {"YESTERMAP_PUSH_GATEWAY_URL", &core::BuildSettings::pushGatewayAddress},
};

} // namespace

TEST(BuildSettings, EachBackendServiceHasItsOwnSettingAndOverride)
{
    // Clears every override first so the first read in the loop sees the built-in value.
    for (const BackendSetting& setting : kBackendSettings)
        qunsetenv(setting.variable);
    for (const BackendSetting& setting : kBackendSettings) {
        SCOPED_TRACE(setting.variable);
        EXPECT_FALSE(setting.read().isEmpty());
        const QString builtIn = setting.read();
        qputenv(setting.variable, "http://127.0.0.1:9/{project}/{region}/{name}");
        EXPECT_EQ(setting.read(), QStringLiteral("http://127.0.0.1:9/{project}/{region}/{name}"));
        // Every other setting is still unset, so none may equal the overridden value; a match
        // means that setting also reads this variable.
        for (const BackendSetting& other : kBackendSettings) {
            if (&other != &setting) {
                EXPECT_NE(other.read(), setting.read()) << other.variable << " follows " << setting.variable;
            }
        }
        qunsetenv(setting.variable);
        EXPECT_EQ(setting.read(), builtIn);
    }
}

TEST(BuildSettings, TheFunctionsAddressIsATemplateForEveryCallable)
{
    qunsetenv("YESTERMAP_FUNCTIONS_URL");
    EXPECT_TRUE(core::BuildSettings::functionsAddressTemplate().contains(QLatin1String("{name}")));
}

TEST(BuildSettings, TheMapsKeyFollowsThePlaceAndGeocoderAddresses)
{
    qunsetenv("YESTERMAP_PLACES_URL");
    qunsetenv("YESTERMAP_GEOCODER_URL");
    qputenv("YESTERMAP_MAPS_API_KEY", "from-the-environment");
    const QString builtIn = core::BuildSettings::mapsApiKey();
    EXPECT_NE(builtIn, QStringLiteral("from-the-environment")) << "the built-in addresses get the built-in key";

    for (const char* variable : {"YESTERMAP_PLACES_URL", "YESTERMAP_GEOCODER_URL"}) {
        SCOPED_TRACE(variable);
        qputenv(variable, "http://127.0.0.1:9");
        EXPECT_EQ(core::BuildSettings::mapsApiKey(), QStringLiteral("from-the-environment"));
        qunsetenv("YESTERMAP_MAPS_API_KEY");
        EXPECT_TRUE(core::BuildSettings::mapsApiKey().isEmpty()) << "an elsewhere address never gets the built-in key";
        // Restores the key and clears the address so the next variable in the loop starts from the
        // same state.
        qputenv("YESTERMAP_MAPS_API_KEY", "from-the-environment");
        qunsetenv(variable);
    }
    qunsetenv("YESTERMAP_MAPS_API_KEY");
}

TEST(BuildSettings, TheProgramNamesItselfWithItsVersionAndAddress)
{
    EXPECT_EQ(core::BuildSettings::version(), QStringLiteral(YM_TEST_PROJECT_VERSION)) << "CMake's project version";
    EXPECT_TRUE(core::BuildSettings::projectAddress().startsWith(QLatin1String("https://")));
    // The user agent follows the pattern "Yestermap/<version> (+<project address>)".
    EXPECT_EQ(core::BuildSettings::userAgent(), QStringLiteral("Yestermap/%1 (+%2)")
                                                    .arg(QStringLiteral(YM_TEST_PROJECT_VERSION), core::BuildSettings::projectAddress()));
}
