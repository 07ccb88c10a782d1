/*
 * Configures the outside services at launch. It reports problem settings, configures the backend
 * from build settings, registers the core services, configures the rating prompt and records one
 * launch, then registers for push notifications.
 */
#include "app/ServicesConfiguration.h"

#include "app/AppRating.h"
#include "app/DefaultCoreContainer.h"
#include "app/SettingsCheck.h"

#include "backend/App.h"
#include "core/Config/BuildSettings.h"
#include "core/Push/PushNotificationsLayer.h"
#include "rating/RatingPrompt.h"

#include <QDebug>
#include <QUrl>

namespace app {

namespace {

// Every option is read from the build settings; the three addresses are wrapped in QUrl.
backend::Options backendOptions()
{
    backend::Options options;
    options.projectId = core::BuildSettings::backendProjectId();
    options.apiKey = core::BuildSettings::backendApiKey();
    options.appId = core::BuildSettings::backendAppId();
    options.senderId = core::BuildSettings::backendSenderId();
    options.databaseUrl = QUrl(core::BuildSettings::databaseAddress());
    options.functionsUrlTemplate = core::BuildSettings::functionsAddressTemplate();
    options.functionsRegion = core::BuildSettings::functionsRegion();
    options.pushGatewayUrl = QUrl(core::BuildSettings::pushGatewayAddress());
    return options;
}

} // namespace

rating::Configuration ratingConfiguration()
{
    rating::Configuration configuration;
    // The prompt waits 3 days, 2 uses or 15 significant uses, combined under ConditionMode::any.
    // Reminders wait 3 days, and a later button is shown.
    configuration.daysUntilPrompt = 3;
    configuration.usesUntilPrompt = 2;
    configuration.significantUsesUntilPrompt = 15;
    configuration.daysBeforeReminding = 3;
    configuration.showsLaterButton = true;
    configuration.conditionMode = rating::ConditionMode::any;
    return configuration;
}

void configureServices()
{
    // Once a default backend app exists, the function returns before anything else, so a repeat
    // call does not register or report a launch again.
    if (backend::App::defaultAppExists())
        return;
    SettingsCheck::report(SettingsCheck::Settings::current());
    // A failed configure is only logged; registration and the steps after it still run.
    if (const auto configured = backend::App::configure(backendOptions()); !configured)
        qWarning().noquote() << "The backend could not be configured:" << configured.error().localizedDescription();
    // The place search and the geocoder take the maps key from the build settings with each client.
    DefaultCoreContainer::registerCoreServices();
    AppRating::configure(ratingConfiguration());
    AppRating::prompt()->appLaunched();
    // The container resolves this only after registerCoreServices above has run.
    DefaultCoreContainer::container().resolve<core::PushNotificationsLayer>()->registerForPushNotifications();
}

} // namespace app
