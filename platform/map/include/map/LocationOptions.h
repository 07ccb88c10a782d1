#pragma once

namespace map {

enum class PuckType { twoD };

// How the location puck shows the provider's location.
struct LocationOptions {
    PuckType puckType = PuckType::twoD;
    // Whether the puck shows the heading as a pointer on its dot.
    bool puckBearingEnabled = false;
};

} // namespace map
