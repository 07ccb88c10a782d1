/*
 * Wires the emulated cloud services onto the server. A single Cloud bundle holds the options, a
 * DocumentStore loaded from the store file, a push gateway, the callable functions and a
 * new-photos simulator, and the route lambdas share it by shared_ptr. Document and push routes
 * check the project in the path and, when a key is set, the API key. Callable routes check only
 * the project, and admin routes check neither. Request bodies must be JSON objects. If the store
 * file could not be read, registerCloudRoutes registers nothing and reports failure.
 */
#include "samplebackend/CloudRoutes.h"

#include "samplebackend/CloudFunctions.h"
#include "samplebackend/JsonReplies.h"
#include "samplebackend/DocumentStore.h"
#include "samplebackend/NewPhotosSimulator.h"
#include "samplebackend/PushGateway.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <cstdio>
#include <memory>

namespace samplebackend {

namespace {

struct Cloud {
    // Members are built in declaration order: options is moved in before store reads
    // options.storeFile, and gateway exists before simulator takes it. Reordering the fields would
    // hand them unbuilt members.
    Cloud(const Dataset& dataset, CloudRouteOptions routeOptions)
        : options(std::move(routeOptions)), store(options.storeFile), functions(store, dataset), simulator(store, dataset, gateway)
    {
    }

    CloudRouteOptions options;
    DocumentStore store;
    PushGateway gateway;
    CloudFunctions functions;
    NewPhotosSimulator simulator;
};

// The request's JSON object body, or an INVALID_ARGUMENT reply.
std::optional<QJsonObject> body(const httplib::Request& request, httplib::Response& response)
{
    QJsonParseError error;
    const QJsonDocument json = QJsonDocument::fromJson(QByteArray::fromStdString(request.body), &error);
    // Text that parses to an array or a scalar is refused just like text that does not parse.
    if (error.error != QJsonParseError::NoError || !json.isObject()) {
        replyError(response, 400, "INVALID_ARGUMENT", "The request body must be a JSON object");
        return std::nullopt;
    }
    return json.object();
}

// True when the request is for our project and carries the key (when one is set); else replies.
bool admitted(const Cloud& cloud, const httplib::Request& request, httplib::Response& response, const std::string& project)
{
    // The project in the path must equal the configured projectId exactly; any other project is
    // answered as unknown.
    if (QString::fromStdString(project) != cloud.options.projectId) {
        replyError(response, 404, "NOT_FOUND", "Unknown project");
        return false;
    }
    if (cloud.options.apiKey.isEmpty())
        return true;
    // The X-Goog-Api-Key header wins over the "key" query parameter. With neither present, the key
    // compares as empty and fails, because a set key is never empty at this point.
    const std::string key = request.has_header("X-Goog-Api-Key") ? request.get_header_value("X-Goog-Api-Key")
                                                                 : request.get_param_value("key");
    if (QString::fromStdString(key) == cloud.options.apiKey)
        return true;
    replyError(response, 403, "PERMISSION_DENIED", "API key not valid. Please pass a valid API key.");
    return false;
}

void registerDocumentRoutes(Server& server, const std::shared_ptr<Cloud>& cloud)
{
    // Creates a document in the collection named by the path. A body without "fields" stores an
    // empty field object; a "fields" value that is not an object is refused.
    server.post(R"(/v1/projects/([^/]+)/databases/\(default\)/documents/([A-Za-z0-9_-]+))",
                [cloud](const httplib::Request& request, httplib::Response& response) {
                    if (!admitted(*cloud, request, response, request.matches[1]))
                        return;
                    const auto object = body(request, response);
                    if (!object)
                        return;
                    const QJsonValue fields = object->value("fields");
                    if (!fields.isUndefined() && !fields.isObject())
                        return replyError(response, 400, "INVALID_ARGUMENT", "\"fields\" must be an object");
                    const auto added = cloud->store.add(QString::fromStdString(request.matches[2]), fields.toObject());
                    if (!added)
                        return replyError(response, 400, "INVALID_ARGUMENT", added.error().localizedDescription());
                    replyObject(response, 200, added->toJson(cloud->options.projectId));
                });
    // This admin listing of a collection checks neither the project nor the key.
    server.get(R"(/admin/v1/documents/([A-Za-z0-9_-]+))", [cloud](const httplib::Request& request, httplib::Response& response) {
        QJsonArray documents;
        for (const StoredDocument& document : cloud->store.documents(QString::fromStdString(request.matches[1])))
            documents.append(document.toJson(cloud->options.projectId));
        replyObject(response, 200, {{"documents", documents}});
    });
}

void registerPushRoutes(Server& server, const std::shared_ptr<Cloud>& cloud)
{
    server.post(R"(/push/v1/projects/([^/]+)/registrations)", [cloud](const httplib::Request& request, httplib::Response& response) {
        if (!admitted(*cloud, request, response, request.matches[1]))
            return;
        const auto object = body(request, response);
        if (!object)
            return;
        // A missing or non-text installationId reads as empty text and is refused.
        const QString installation = object->value("installationId").toString();
        if (installation.isEmpty())
            return replyError(response, 400, "INVALID_ARGUMENT", "\"installationId\" must be a non-empty text");
        replyObject(response, 200, {{"token", cloud->gateway.registerInstallation(installation)}});
    });
    server.post(R"(/push/v1/projects/([^/]+)/messages:poll)", [cloud, &server](const httplib::Request& request, httplib::Response& response) {
        if (!admitted(*cloud, request, response, request.matches[1]))
            return;
        const auto object = body(request, response);
        if (!object)
            return;
        // The poll waits on the server's connection loop, not on this worker.
        const auto wait = std::chrono::milliseconds(qBound(0, object->value("waitSeconds").toInt(), 30) * 1000);
        // The deferred reply exists before poll is called, so the callback handed to poll can send
        // to it whenever it runs.
        const std::shared_ptr<DeferredReply> reply = server.defer(wait);
        const quint64 ticket = cloud->gateway.poll(object->value("token").toString(), object->value("after").toString(),
                                                   [reply](std::optional<QJsonArray> messages) {
                                                       httplib::Response answer;
                                                       // No message list means the gateway does not know
                                                       // the token, which is answered as 404. Otherwise the
                                                       // messages go out with 200.
                                                       if (messages)
                                                           replyObject(answer, 200, {{"messages", *messages}});
                                                       else
                                                           replyError(answer, 404, "NOT_FOUND", "Unknown registration token");
                                                       reply->send(std::move(answer));
                                                   });
        // When the wait ends, the poll is ended in the gateway if the Cloud still exists, and the
        // client gets an empty list rather than an error. The weak_ptr keeps this handler from
        // holding the Cloud alive.
        reply->setTimeoutHandler([weakCloud = std::weak_ptr<Cloud>(cloud), ticket](httplib::Response& answer) {
            if (const auto living = weakCloud.lock())
                living->gateway.endPoll(ticket);
            replyObject(answer, 200, {{"messages", QJsonArray()}});
        });
    });
    server.post(R"(/push/v1/projects/([^/]+)/messages:send)", [cloud](const httplib::Request& request, httplib::Response& response) {
        if (!admitted(*cloud, request, response, request.matches[1]))
            return;
        const auto object = body(request, response);
        if (!object)
            return;
        // A missing token reads as empty text, and missing notification or data as empty objects.
        // The gateway returns no id when it does not know the token.
        const auto id = cloud->gateway.send(object->value("token").toString(), object->value("notification").toObject(),
                                            object->value("data").toObject());
        if (!id)
            return replyError(response, 404, "NOT_FOUND", "Unknown registration token");
        replyObject(response, 200, {{"id", *id}});
    });
}

void registerAdminRoutes(Server& server, const std::shared_ptr<Cloud>& cloud)
{
    // This admin route, with no project or key check, gives a registration a new token and returns
    // it.
    server.post(R"(/admin/v1/push/tokens:rotate)", [cloud](const httplib::Request& request, httplib::Response& response) {
        const auto object = body(request, response);
        if (!object)
            return;
        const auto token = cloud->gateway.rotate(object->value("token").toString());
        if (!token)
            return replyError(response, 404, "NOT_FOUND", "Unknown registration token");
        replyObject(response, 200, {{"token", *token}});
    });
    server.post(R"(/admin/v1/subscriptions/([A-Za-z0-9_-]+):simulateNewPhotos)", [cloud](const httplib::Request& request, httplib::Response& response) {
        const auto object = body(request, response);
        if (!object)
            return;
        // count defaults to 3 when absent and is clamped to 0..100; for example, 250 becomes 100.
        // The path names the subscription.
        const auto delivered = cloud->simulator.deliver(QString::fromStdString(request.matches[1]),
                                                        qBound(0, object->value("count").toInt(3), 100));
        if (!delivered)
            return replyError(response, 404, "NOT_FOUND", delivered.error());
        replyObject(response, 200, *delivered);
    });
    server.post(R"(/admin/v1/functions/([A-Za-z0-9_-]+):failNext)", [cloud](const httplib::Request& request, httplib::Response& response) {
        const auto object = body(request, response);
        if (!object)
            return;
        // times defaults to 1 and status to UNAVAILABLE. The path names the function that will
        // fail.
        cloud->functions.failNext(QString::fromStdString(request.matches[1]), object->value("times").toInt(1),
                                  object->value("status").toString("UNAVAILABLE"));
        replyObject(response, 200, {});
    });
    server.get(R"(/admin/v1/functions/calls)", [cloud](const httplib::Request&, httplib::Response& response) {
        replyObject(response, 200, {{"calls", cloud->functions.calls()}});
    });
}

// POST /{project}/{region}/{name} with {"data": ...}: {"result": ...} or {"error": {...}}.
void registerCallableRoutes(Server& server, const std::shared_ptr<Cloud>& cloud)
{
    // The first part of the path must be the project. The region part is matched but never
    // checked, and no API key is asked for.
    server.post(R"(/([A-Za-z0-9_-]+)/([a-z0-9-]+)/([A-Za-z0-9_-]+))", [cloud](const httplib::Request& request, httplib::Response& response) {
        if (QString::fromStdString(request.matches[1]) != cloud->options.projectId)
            return replyError(response, 404, "NOT_FOUND", "Function not found");
        const auto object = body(request, response);
        if (!object)
            return;
        // Only the presence of "data" is checked, so an explicit null goes through to the
        // function.
        if (!object->contains("data"))
            return replyError(response, 400, "INVALID_ARGUMENT", "Request body missing data field.");
        const auto result = cloud->functions.call(QString::fromStdString(request.matches[3]), object->value("data"));
        // A function's error keeps its own HTTP status, status text and message.
        if (!result)
            return replyError(response, result.error().httpStatus, result.error().status, result.error().message);
        replyObject(response, 200, {{"result", *result}});
    });
}

} // namespace

bool registerCloudRoutes(Server& server, const Dataset& dataset, CloudRouteOptions options)
{
    auto cloud = std::make_shared<Cloud>(dataset, std::move(options));
    // On a store load error, registration stops here, and main then exits with status 1.
    if (!cloud->store.loadError().isEmpty()) {
        std::fprintf(stderr, "sample backend: cannot read the store file: %s\n", qPrintable(cloud->store.loadError()));
        return false;
    }
    registerDocumentRoutes(server, cloud);
    registerPushRoutes(server, cloud);
    registerAdminRoutes(server, cloud);
    registerCallableRoutes(server, cloud);
    return true;
}

} // namespace samplebackend
