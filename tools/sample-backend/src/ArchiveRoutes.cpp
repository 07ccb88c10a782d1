/*
 * Serves the archive API at GET /api2. Each request's "method" and "params" query values go to one
 * shared ArchiveApi, and its object is sent as compact JSON.
 */
#include "samplebackend/ArchiveRoutes.h"

#include "samplebackend/ArchiveApi.h"

#include <QJsonDocument>

#include <memory>
#include <optional>

namespace samplebackend {

namespace {

std::optional<QString> queryItem(const httplib::Request& request, const char* key)
{
    // A key that is absent gives nullopt, which ArchiveApi reports as a missing parameter.
    if (!request.has_param(key))
        return std::nullopt;
    return QString::fromStdString(request.get_param_value(key));
}

} // namespace

void registerArchiveRoutes(Server& server, const Dataset& dataset, ArchiveRouteOptions options)
{
    auto api = std::make_shared<ArchiveApi>(dataset);
    server.get("/api2", [api, options, &server](const httplib::Request& request, httplib::Response& response) {
        // With a delay set, the reply waits first. If the server starts stopping during the wait,
        // the client gets 503 instead.
        if (options.delay.count() > 0 && !server.waitUnlessStopping(options.delay)) {
            response.status = 503;
            return;
        }
        const QJsonObject reply = api->answer(queryItem(request, "method"), queryItem(request, "params"));
        replyJson(response, QJsonDocument(reply).toJson(QJsonDocument::Compact).toStdString());
    });
}

} // namespace samplebackend
