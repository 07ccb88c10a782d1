#pragma once

#include "di/TypeRegistry.h"

namespace core {

// The core module's registry: each service protocol mapped to its implementation's
// initialiser, so that the app makes services knowing only their protocols.
class YestermapCore {
public:
    // Built on first access (safely from any thread) and kept for the whole run.
    static const di::TypeRegistry& container();
};

} // namespace core
