/*
 * Starts one sample backend process per test program and builds client configurations aimed at it.
 * It also provides await, which drives the event loop until a call's completion has run.
 */
#pragma once

#include "SampleBackendProcess.h"
#include "TestSupport.h"

#include "base/Result.h"
#include "http/RequestHandle.h"
#include "places/ServiceConfiguration.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>

// The sample backend shared by a test program's place tests, wanting kKey.
class PlacesBackend {
public:
    static constexpr char kKey[] = "sample-places-key-7Q2x";

    static testsupport::SampleBackendProcess& process()
    {
        // A function-local static: the process starts on first use and is shared by every test
        // after that.
        static testsupport::SampleBackendProcess backend({"--photos", "10", "--api-key", kKey});
        return backend;
    }

    // Tests pass an empty or wrong key here to provoke the backend's refusals.
    static places::ServiceConfiguration configuration(const QString& key = QString::fromLatin1(kKey))
    {
        places::ServiceConfiguration configuration;
        configuration.baseAddress = QUrl(process().baseUrl());
        configuration.apiKey = key;
        return configuration;
    }
};

// Starts a call and runs the event loop until its completion ran.
template <class T>
std::optional<base::Result<T>> await(const std::function<std::shared_ptr<http::RequestHandle>(base::Completion<T>)>& call)
{
    std::optional<base::Result<T>> result;
    // Waits at most ten seconds; if no answer comes, the result stays empty.
    const auto handle = call([&result](base::Result<T> value) { result = std::move(value); });
    testsupport::waitUntil([&] { return result.has_value(); }, std::chrono::seconds(10));
    return result;
}
