#pragma once

#include "LoopbackServer.h"
#include "TestSupport.h"
#include "backend/App.h"
#include "base/Result.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

inline const QString kTestApiKey = QStringLiteral("AIzaTestKey-do-not-log");

using testsupport::LoopbackServer;

// An app whose services all answer below `base`, laid out as the sample backend does.
inline std::shared_ptr<backend::App> testApp(const QUrl& base)
{
    const QString root = base.toString();
    return std::make_shared<backend::App>(backend::Options{QStringLiteral("demo-project"), kTestApiKey,
                                                           QStringLiteral("1:42:desktop:abc"), QStringLiteral("42"), base,
                                                           root + QStringLiteral("/{project}/{region}/{name}"), QString(),
                                                           QUrl(root + QStringLiteral("/push"))});
}

inline std::shared_ptr<backend::App> testApp(const LoopbackServer& server)
{
    return testApp(QUrl(server.baseAddress()));
}

// A reply with a JSON body.
inline LoopbackServer::Reply json(int status, QByteArray body)
{
    return {.status = status, .contentType = "application/json", .body = std::move(body)};
}

inline QJsonObject jsonOf(const QByteArray& data)
{
    return QJsonDocument::fromJson(data).object();
}

// Runs the event loop until `result` holds a value.
template <class T>
T await(std::optional<T>& result)
{
    EXPECT_TRUE(testsupport::waitUntil([&] { return result.has_value(); }, std::chrono::seconds(10)));
    return result.value();
}
