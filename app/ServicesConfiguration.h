#pragma once

#include "rating/Configuration.h"

namespace app {

// The thresholds of the rating prompt.
rating::Configuration ratingConfiguration();

// The one-time configuration of the outside services, on the main thread: the settings that
// cannot work named on standard error, the backend app from the build settings, the app-wide
// registrations, the rating prompt (with one launch reported) and the push registration. Once
// the backend app exists, later calls do nothing.
void configureServices();

} // namespace app
