#pragma once

#include "TestSupport.h"
#include "backend/App.h"
#include "base/Result.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

inline const QString kTestApiKey = QStringLiteral("AIzaTestKey-do-not-log");

inline std::shared_ptr<backend::App> testApp(const QUrl& baseUrl)
{
    return std::make_shared<backend::App>(backend::Options{QStringLiteral("demo-project"), kTestApiKey,
                                                           QStringLiteral("1:42:desktop:abc"), QStringLiteral("42"), baseUrl});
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
