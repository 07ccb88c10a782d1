/*
 * Sends a push token change to the "updateToken" callable and turns its reply into the "message"
 * text or an error.
 */
#include "core/FirebaseFunctionsService.h"

#include "backend/Functions.h"
#include "core/Config/BuildSettings.h"

#include <QCoreApplication>
#include <QJsonObject>

namespace core {

base::Result<QString> FirebaseFunctionsService::message(const QJsonValue& replyData)
{
    const QJsonValue text = replyData.toObject().value(QLatin1String("message"));
    // Both checks are needed: toObject gives an empty object for any non-object, so only an object
    // whose "message" is a string succeeds.
    if (replyData.isObject() && text.isString())
        return text.toString();
    return base::failure(base::Error(BuildSettings::tokenUpdateErrorDomain(), -1,
                                     QCoreApplication::translate("Yestermap", "Unexpected response from server")));
}

void FirebaseFunctionsService::updateToken(const QString& oldToken, const QString& newToken, Completion completion)
{
    const QJsonObject request{{QLatin1String("oldToken"), oldToken}, {QLatin1String("newToken"), newToken}};
    backend::Functions::functions()->httpsCallable(QStringLiteral("updateToken")).call(
        request, [completion = std::move(completion)](base::Result<backend::HTTPSCallableResult> reply) {
            // Errors from the call are passed on unchanged; only a successful reply is read.
            if (!reply)
                return completion(base::failure(reply.error()));
            completion(message(reply->data));
        });
}

} // namespace core
