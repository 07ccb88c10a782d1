#pragma once

#include "base/Result.h"

#include <QImage>
#include <QtGlobal>

#include <functional>

namespace images {

// How one load behaves.
struct LoadOptions {
    // When true the library never puts the image into the target itself: the completion
    // handler receives it and the caller decides what to show.
    bool avoidAutoSetImage = false;
};

// Bytes received so far and bytes expected in all; `expected` is -1 or 0 when the server
// did not tell the size. May be called on any thread (see ImageManager).
using ProgressHandler = std::function<void(qint64 received, qint64 expected)>;

// The image, or the reason there is none. Always called on the main thread.
using CompletionHandler = std::function<void(base::Result<QImage>)>;

// Puts a loaded image into a target (an image view). Called on the main thread.
using ImageSetter = std::function<void(const QImage&)>;

} // namespace images
