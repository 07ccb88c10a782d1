#pragma once

#include <chrono>

namespace nav {

// How long a push, a pop or the hiding of the bar takes when animated.
inline constexpr std::chrono::milliseconds transitionDuration{250};

// Whether transitions asked to animate do so. On by default; tests switch it off so that every
// push, pop and presentation completes at once.
bool animationsEnabled();
void setAnimationsEnabled(bool enabled);

// `animated` as far as the global switch allows.
inline bool shouldAnimate(bool animated) { return animated && animationsEnabled(); }

} // namespace nav
