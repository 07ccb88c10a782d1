/*
 * Writes compact JSON bodies with a status code. replyError wraps them as {"error": {...}}, where
 * the numeric code repeats the HTTP status and status holds the text code.
 */
#include "samplebackend/JsonReplies.h"

#include <QJsonDocument>

namespace samplebackend {

void replyObject(httplib::Response& response, int status, const QJsonObject& body)
{
    response.status = status;
    response.set_content(QJsonDocument(body).toJson(QJsonDocument::Compact).toStdString(), "application/json");
}

void replyError(httplib::Response& response, int status, const QString& code, const QString& message)
{
    replyObject(response, status, {{"error", QJsonObject{{"code", status}, {"message", message}, {"status", code}}}});
}

} // namespace samplebackend
