/*
 * Checks the build settings that features depend on. Each problem found becomes one warning line
 * on standard error, prefixed "settings: ". Nothing is changed or stopped.
 */
#include "app/SettingsCheck.h"

#include "core/Config/BuildSettings.h"
#include "map/StyleLoader.h"

#include <QDebug>

namespace app {

namespace {

// A settings line. Addresses are written without their query, where a key could be.
void warn(const QString& line)
{
    qWarning().noquote() << QStringLiteral("settings: ") + line;
}

QString withoutQuery(const QString& address)
{
    // Keeps the text before the first '?': "a/b?k=v" gives "a/b". Text with no '?' is returned
    // whole.
    return address.section(u'?', 0, 0);
}

} // namespace

SettingsCheck::Settings SettingsCheck::Settings::current()
{
    // Reads the four settings in the order of Settings' fields.
    return {core::BuildSettings::mapsApiKey(), core::BuildSettings::databaseAddress(),
            core::BuildSettings::functionsAddressTemplate(), core::BuildSettings::mapStyleAddress()};
}

void SettingsCheck::report(const Settings& settings)
{
    if (settings.mapsApiKey.isEmpty())
        warn(QStringLiteral("the maps key is empty (YM_MAPS_API_KEY, or YESTERMAP_MAPS_API_KEY once YESTERMAP_PLACES_URL "
                            "or YESTERMAP_GEOCODER_URL is set), so the place search and the addresses of new "
                            "subscriptions get no answers."));
    if (settings.databaseAddress.isEmpty())
        warn(QStringLiteral("the document database address is empty (YM_DATABASE_URL or YESTERMAP_DATABASE_URL), so "
                            "subscribing to an area cannot work."));
    // An empty template also lacks {name}, so this one test catches both cases; the message then
    // tells them apart.
    if (!settings.functionsAddressTemplate.contains(QLatin1String("{name}"))) {
        const QString what = settings.functionsAddressTemplate.isEmpty()
                                 ? QStringLiteral("the functions address is empty")
                                 : QStringLiteral("the functions address \"%1\" has no {name}")
                                       .arg(withoutQuery(settings.functionsAddressTemplate));
        warn(what + QStringLiteral(" (YM_FUNCTIONS_URL or YESTERMAP_FUNCTIONS_URL), so the subscriptions cannot be "
                                   "listed or deleted and a changed push token is not reported."));
    }
    // A failed style check is reported with the same domain and code, and its description is
    // extended with the accepted forms.
    if (const auto style = map::checkStyleAddress(settings.mapStyleAddress); !style)
        map::reportStyleNotLoaded(
            settings.mapStyleAddress,
            base::Error(style.error().domain(), style.error().code(),
                        style.error().localizedDescription() +
                            QStringLiteral(" It should be builtin:basemap, a style file or an http(s) address "
                                           "(YM_MAP_STYLE_URL or YESTERMAP_MAP_STYLE_URL); the map shows no land "
                                           "until then.")));
}

} // namespace app
