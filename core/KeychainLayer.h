#pragma once

#include "core/NetworkTokensProviderLayer.h"

namespace core {

// The token store the rest of the system asks for. Adds nothing to its base; its initialiser
// has the base's shape (no collaborators), typed for this protocol.
class KeychainLayer : public NetworkTokensProviderLayer {
public:
    using Initializer = std::function<std::shared_ptr<KeychainLayer>()>;
};

} // namespace core
