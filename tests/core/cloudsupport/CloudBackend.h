#pragma once

// The sample backend's cloud routes for end-to-end tests of the cloud services: one backend per
// test program, the default backend app configured for it, and blocking helpers for its /admin hooks.

#include "SampleBackendProcess.h"
#include "TestSupport.h"
#include "backend/App.h"
#include "core/Config/BuildSettings.h"
#include "http/Session.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace cloudtest {

class CloudBackend : public ::testing::Environment {
public:
    void SetUp() override
    {
        m_process = std::make_unique<testsupport::SampleBackendProcess>(QStringList{"--photos", "3000"});
        if (!m_process->isRunning())
            return;
        m_process->useForAllServices();
        const auto configured = backend::App::configure(backend::Options{
            core::BuildSettings::backendProjectId(), core::BuildSettings::backendApiKey(), core::BuildSettings::backendAppId(),
            core::BuildSettings::backendSenderId(), QUrl(core::BuildSettings::databaseAddress()),
            core::BuildSettings::functionsAddressTemplate(), core::BuildSettings::functionsRegion(),
            QUrl(core::BuildSettings::pushGatewayAddress())});
        running = configured.has_value();
        baseUrl = m_process->baseUrl();
    }

    void TearDown() override { m_process.reset(); }

    static inline bool running = false;
    static inline QString baseUrl;

private:
    std::unique_ptr<testsupport::SampleBackendProcess> m_process;
};

// Sends a request to the backend and waits for the reply's JSON object (empty on failure).
inline QJsonObject request(const QByteArray& method, const QString& path, const QJsonObject& body = {})
{
    static http::Session session;
    http::Request request;
    request.method = method;
    request.url = QUrl(CloudBackend::baseUrl + path);
    if (method == "POST") {
        request.headers.append(std::pair<QByteArray, QByteArray>("Content-Type", "application/json"));
        request.body = QJsonDocument(body).toJson(QJsonDocument::Compact);
    }
    std::optional<base::Result<http::Response>> reply;
    session.send(request, [&](base::Result<http::Response> r) { reply = std::move(r); });
    EXPECT_TRUE(testsupport::waitUntil([&] { return reply.has_value(); }, std::chrono::seconds(10)));
    if (!reply || !*reply)
        return {};
    return QJsonDocument::fromJson((*reply)->data).object();
}

inline QJsonArray storedSubscriptions()
{
    return request("GET", "/admin/v1/documents/subscriptions").value("documents").toArray();
}

inline QJsonArray functionCalls()
{
    return request("GET", "/admin/v1/functions/calls").value("calls").toArray();
}

inline QJsonObject simulateNewPhotos(const QString& subscriptionId, int count)
{
    return request("POST", "/admin/v1/subscriptions/" + subscriptionId + ":simulateNewPhotos", {{"count", count}});
}

// Runs the event loop until `result` holds a value, and takes it out (leaving `result` empty).
template <class T>
T await(std::optional<T>& result, std::chrono::milliseconds timeout = std::chrono::seconds(10))
{
    EXPECT_TRUE(testsupport::waitUntil([&] { return result.has_value(); }, timeout));
    T value = std::move(result.value());
    result.reset();
    return value;
}

} // namespace cloudtest
