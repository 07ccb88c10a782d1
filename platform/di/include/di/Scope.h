#pragma once

namespace di {

// How long a resolved instance is reused.
enum class Scope {
    // Made anew for each top-level resolve(); shared by everything that the same
    // resolution asks for.
    Graph,
    // Made once and kept for the container's life.
    Container,
};

} // namespace di
