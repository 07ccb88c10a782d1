#pragma once

#include "rating/Configuration.h"

#include <memory>

namespace rating {
class RatingPrompt;
}

namespace app {

// The run's rating prompt, set up once at start.
class AppRating {
public:
    AppRating() = delete;

    static void configure(const rating::Configuration& configuration);
    // The prompt; none before configure().
    static std::shared_ptr<rating::RatingPrompt> prompt();
};

} // namespace app
