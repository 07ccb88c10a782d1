#pragma once

#include <chrono>
#include <functional>

namespace kit {

// Block animation. Changes made inside `changes` through kit::setAlpha(), kit::setFrame() or a
// layout pass (kit::layoutIfNeeded(), anchor placement) animate from their current to their new
// values over `duration` with an ease-in-out curve, instead of jumping. `completion`
// runs once on the main queue after the last of them ends: finished is false when one of them
// was replaced by a newer animation of the same property or its view went away. With a zero
// duration, or nothing that changed, the changes apply at once and completion still runs later.
void animate(std::chrono::milliseconds duration, const std::function<void()>& changes,
             std::function<void(bool finished)> completion = {});

// Runs `changes` with animations suppressed, even inside an animate() block.
void performWithoutAnimation(const std::function<void()>& changes);

} // namespace kit
