#pragma once

#include "backend/App.h"
#include "base/Result.h"
#include "http/Request.h"
#include "http/Response.h"
#include "http/SessionConfiguration.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QStringList>
#include <QUrl>

#include <chrono>
#include <memory>

namespace backend::detail {

// The address of the path `segments` below `base`, one of the app's service addresses. Fails
// without an app, with an unusable address, or with one that would carry keys and tokens in
// clear: only https, or plain http to the loopback interface, is used.
base::Result<QUrl> endpoint(const std::shared_ptr<App>& app, const QUrl& base, const QString& domain,
                            const QStringList& segments);

// The address of the callable function `name` in `region`: the app's functions address
// template with region, project and name put in. The same checks as endpoint().
base::Result<QUrl> functionEndpoint(const std::shared_ptr<App>& app, const QString& region, const QString& name);

// How the clients talk to the backend: no redirects, only secure (or loopback) addresses,
// small replies, and `deadline` for the whole of each call.
http::SessionConfiguration sessionConfiguration(std::chrono::milliseconds deadline);

// A JSON POST of `body` to `url`, with the app's API key in a header (never in the address,
// which may end up in logs).
http::Request jsonPost(const QUrl& url, const QJsonObject& body, const QString& apiKey = {});

// What a call carried that a server's text must not pass on: the app's API key, and the texts
// of the payload's fields that hold tokens or keys.
struct CallSecrets {
    QString apiKey;
    QStringList tokens;
};

// The secrets of a call with `payload`: the texts (of eight characters or more) of its fields,
// at any depth, whose names speak of a token, a key, a secret or a password ("token",
// "oldToken", "apiKey", ...).
CallSecrets callSecrets(const std::shared_ptr<App>& app, const QJsonValue& payload);

// The error a failed reply stands for: its {"error": {"status", "message"}} body when it has one,
// else the HTTP status. The server's message is shown as it came, but for the call's secrets,
// which it may echo: the key reads "[key]", a token "[token]".
base::Error replyError(const QString& domain, const http::Response& response, const CallSecrets& secrets);

// The reply's body as a JSON object, or nothing when it is not one.
std::optional<QJsonObject> jsonObject(const QByteArray& data);

} // namespace backend::detail
