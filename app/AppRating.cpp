/*
 * Keeps one rating prompt for the whole run in a function-local static; configure() replaces it,
 * and prompt() returns a shared handle to it, which is null before configure().
 */
#include "app/AppRating.h"

#include "rating/RatingPrompt.h"

namespace app {

namespace {

std::shared_ptr<rating::RatingPrompt>& shared()
{
    static std::shared_ptr<rating::RatingPrompt> prompt;
    return prompt;
}

} // namespace

void AppRating::configure(const rating::Configuration& configuration)
{
    shared() = std::make_shared<rating::RatingPrompt>(configuration);
}

std::shared_ptr<rating::RatingPrompt> AppRating::prompt() { return shared(); }

} // namespace app
