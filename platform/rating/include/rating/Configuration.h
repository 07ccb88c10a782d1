#pragma once

namespace rating {

// Whether the prompt may show once any one of the three thresholds is reached, or only once all are.
enum class ConditionMode { any, all };

// When the prompt may show. A threshold counts as reached when the value is at least the threshold.
struct Configuration {
    int daysUntilPrompt = 30;           // days since the first reported use
    int usesUntilPrompt = 20;           // reported launches
    int significantUsesUntilPrompt = 20; // weighted significant uses
    int daysBeforeReminding = 1;        // after the user chose "later"
    bool showsLaterButton = true;
    ConditionMode conditionMode = ConditionMode::all;
};

} // namespace rating
