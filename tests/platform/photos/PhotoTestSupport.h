/*
 * Shared helpers for photo tests. await turns a callback-taking library call into a blocking call
 * that returns its Result, and testImage makes a plain single-colour image.
 */
#pragma once

#include "TestSupport.h"

#include "base/Result.h"

#include <QColor>
#include <QImage>

#include <gtest/gtest.h>

#include <mutex>
#include <optional>

namespace phototest {

// Runs an asynchronous library call and waits for its result.
template <class T, class Start>
base::Result<T> await(Start start)
{
    // Guards result, because the callback may write it from another thread while waitUntil polls
    // it here.
    std::mutex mutex;
    std::optional<base::Result<T>> result;
    start([&](base::Result<T> r) {
        std::lock_guard lock(mutex);
        result = std::move(r);
    });
    EXPECT_TRUE(testsupport::waitUntil([&] {
        std::lock_guard lock(mutex);
        return result.has_value();
    }));
    std::lock_guard lock(mutex);
    // On timeout this returns a failure with domain "test" and code −1.
    return result ? std::move(*result) : base::failure(base::Error("test", -1, "timed out"));
}

inline QImage testImage(QColor colour = Qt::darkCyan, QSize size = QSize(64, 48))
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

} // namespace phototest
