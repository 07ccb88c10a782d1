#pragma once

#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace core {

// Keeps the last known push registration token across runs.
class NetworkTokensProviderLayer {
public:
    using Initializer = std::function<std::shared_ptr<NetworkTokensProviderLayer>()>;

    virtual ~NetworkTokensProviderLayer() = default;

    // Stores the token, replacing any earlier one; a failure is not reported.
    virtual void saveToken(const QString& token) = 0;
    // The stored token; nothing when none is stored or the store cannot be read.
    virtual std::optional<QString> storedToken() const = 0;
};

} // namespace core
