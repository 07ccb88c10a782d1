/*
 * Supplies the base address from the build settings and a fixed API path text.
 */
#include "core/SettingsProviderService.h"

#include "core/Config/BuildSettings.h"

namespace core {

QString SettingsProviderService::baseAddress() const { return BuildSettings::archiveBaseAddress(); }
QString SettingsProviderService::apiPath() const { return QStringLiteral("api2"); }

} // namespace core
