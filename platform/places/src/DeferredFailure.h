#pragma once

#include "base/Result.h"
#include "http/Errors.h"
#include "http/RequestHandle.h"

#include <QCoreApplication>
#include <QTimer>

#include <memory>
#include <utility>

namespace places::detail {

// A call refused before anything was sent: `completion` receives `error` on a later turn of
// the main event loop (Cancelled instead, when the handle is cancelled first), as a sent
// call would.
template <class T>
std::shared_ptr<http::RequestHandle> failLater(base::Error error, base::Completion<T> completion)
{
    auto handle = std::make_shared<http::RequestHandle>();
    QTimer::singleShot(0, QCoreApplication::instance(), [handle, error = std::move(error), completion = std::move(completion)] {
        const bool cancelled = handle->isFinished();
        handle->markFinished();
        completion(base::failure(cancelled ? http::makeError(http::ErrorCode::Cancelled) : error));
    });
    return handle;
}

} // namespace places::detail
