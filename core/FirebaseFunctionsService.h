#pragma once

#include "core/FirebaseFunctionsLayer.h"

#include <QJsonValue>

namespace core {

class FirebaseFunctionsService final : public FirebaseFunctionsLayer {
public:
    void updateToken(const QString& oldToken, const QString& newToken, Completion completion) override;

    // The reply's "message" text, or the unexpected-reply error (domain from the build settings,
    // code -1, "Unexpected response from server").
    static base::Result<QString> message(const QJsonValue& replyData);
};

} // namespace core
