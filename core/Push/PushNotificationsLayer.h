#pragma once

#include "core/FirebaseFunctionsLayer.h"
#include "core/KeychainLayer.h"
#include "core/Push/PushProcessorLayer.h"

#include "base/Error.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace core {

// Push registration: permission, the registration token of this run, and tapped notifications.
class PushNotificationsLayer {
public:
    using Initializer = std::function<std::shared_ptr<PushNotificationsLayer>(
        std::shared_ptr<PushProcessorLayer> pushProcessor, std::shared_ptr<FirebaseFunctionsLayer> functionsLayer,
        std::shared_ptr<KeychainLayer> keychainLayer)>;

    virtual ~PushNotificationsLayer() = default;

    // The registration token received in this run; nothing before the first one. Safe from any thread.
    virtual std::optional<QString> token() const = 0;
    // Asks for permission and, when granted, registers for push messages.
    virtual void registerForPushNotifications() = 0;
    // Why token() is empty when the user has not refused notifications: the registration failed
    // (the error says why) or has not finished yet. Nothing once a token came, and nothing after a
    // refusal, which the caller names itself. Safe from any thread.
    virtual std::optional<base::Error> missingTokenReason() const { return std::nullopt; }
};

} // namespace core
