#include "navigation/Animations.h"

namespace nav {
namespace {

bool& enabledFlag()
{
    static bool enabled = true; // main thread only, like every view operation
    return enabled;
}

} // namespace

bool animationsEnabled() { return enabledFlag(); }

void setAnimationsEnabled(bool enabled) { enabledFlag() = enabled; }

} // namespace nav
