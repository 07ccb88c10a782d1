/*
 * Resolves each setting from the values compiled into the program, letting the environment replace
 * the outside addresses and the functions region; an address is taken from its variable when that
 * is non-empty and then loses its trailing slashes.
 */
#include "core/Config/BuildSettings.h"

#include <core/Config/BuildSettingsValues.h>

namespace core {
namespace {

QString withoutTrailingSlash(QString address)
{
    while (address.endsWith(QLatin1Char('/')))
        address.chop(1);
    return address;
}

QString overridable(const char* environmentName, const char* builtIn)
{
    const QString overridden = qEnvironmentVariable(environmentName);
    // A variable that is set but empty counts as unset, so the built-in value is used.
    return overridden.isEmpty() ? QString::fromUtf8(builtIn) : overridden;
}

QString address(const char* environmentName, const char* builtIn)
{
    // The override is stripped too, so an address given through the environment also comes back
    // without a trailing slash.
    return withoutTrailingSlash(overridable(environmentName, builtIn));
}

} // namespace

QString BuildSettings::archiveBaseAddress() { return address("YESTERMAP_ARCHIVE_URL", buildconfig::kArchiveBaseUrl); }
QString BuildSettings::archiveApiPath() { return QString::fromUtf8(buildconfig::kArchiveApiPath); }
QString BuildSettings::mapStyleAddress() { return address("YESTERMAP_MAP_STYLE_URL", buildconfig::kMapStyleUrl); }
QString BuildSettings::mapsApiKey()
{
    // The built-in key goes only to the built-in addresses: once the place search or the geocoder
    // is pointed elsewhere, the key comes from the environment too (or there is none).
    if (qEnvironmentVariableIsSet("YESTERMAP_PLACES_URL") || qEnvironmentVariableIsSet("YESTERMAP_GEOCODER_URL"))
        return qEnvironmentVariable("YESTERMAP_MAPS_API_KEY");
    return QString::fromUtf8(buildconfig::kMapsApiKey);
}
QString BuildSettings::placesBaseAddress() { return address("YESTERMAP_PLACES_URL", buildconfig::kPlacesBaseUrl); }
QString BuildSettings::geocoderBaseAddress() { return address("YESTERMAP_GEOCODER_URL", buildconfig::kGeocoderBaseUrl); }
QString BuildSettings::backendProjectId() { return QString::fromUtf8(buildconfig::kBackendProjectId); }
QString BuildSettings::backendApiKey() { return QString::fromUtf8(buildconfig::kBackendApiKey); }
QString BuildSettings::backendAppId() { return QString::fromUtf8(buildconfig::kBackendAppId); }
QString BuildSettings::backendSenderId() { return QString::fromUtf8(buildconfig::kBackendSenderId); }
QString BuildSettings::databaseAddress() { return address("YESTERMAP_DATABASE_URL", buildconfig::kDatabaseUrl); }
QString BuildSettings::functionsAddressTemplate() { return address("YESTERMAP_FUNCTIONS_URL", buildconfig::kFunctionsUrl); }
// The region is not an address, so it is taken as given and keeps any slashes.
QString BuildSettings::functionsRegion() { return overridable("YESTERMAP_FUNCTIONS_REGION", buildconfig::kFunctionsRegion); }
QString BuildSettings::pushGatewayAddress() { return address("YESTERMAP_PUSH_GATEWAY_URL", buildconfig::kPushGatewayUrl); }
QString BuildSettings::tokenUpdateErrorDomain() { return QString::fromUtf8(buildconfig::kTokenUpdateErrorDomain); }
QString BuildSettings::version() { return QString::fromUtf8(buildconfig::kVersion); }
QString BuildSettings::projectAddress() { return QString::fromUtf8(buildconfig::kProjectUrl); }
// Widened to qint64 before multiplying, so a large budget does not overflow: 512 MiB gives
// 536870912 bytes.
qint64 BuildSettings::memoryBudgetBytes() { return qint64(buildconfig::kMemoryBudgetMiB) * 1024 * 1024; }
QString BuildSettings::userAgent()
{
    // Both parts are built-in values with no override, so the agent is the same whatever the
    // environment holds.
    return QStringLiteral("Yestermap/%1 (+%2)").arg(version(), projectAddress());
}

} // namespace core
