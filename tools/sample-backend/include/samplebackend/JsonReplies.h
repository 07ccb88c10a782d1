#pragma once

#include <QJsonObject>
#include <QString>

#include <httplib.h>

namespace samplebackend {

// Writes `body` as compact JSON with `status`.
void replyObject(httplib::Response& response, int status, const QJsonObject& body);

// The services' error envelope: {"error":{"code":<status>,"message":...,"status":<code>}}.
void replyError(httplib::Response& response, int status, const QString& code, const QString& message);

} // namespace samplebackend
