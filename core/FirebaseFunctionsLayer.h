#pragma once

#include "base/Result.h"

#include <QString>

#include <functional>
#include <memory>

namespace core {

// Tells the server side that this device's push token changed.
class FirebaseFunctionsLayer {
public:
    using Initializer = std::function<std::shared_ptr<FirebaseFunctionsLayer>()>;
    using Completion = std::function<void(base::Result<QString>)>;

    virtual ~FirebaseFunctionsLayer() = default;

    // Calls "updateToken" with {"oldToken", "newToken"}. The completion runs once, on the thread
    // the functions client answers on, with the reply's "message" text or an error.
    virtual void updateToken(const QString& oldToken, const QString& newToken, Completion completion) = 0;
};

} // namespace core
