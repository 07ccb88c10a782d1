#pragma once

#include "core/PhotoItem.h"

#include "base/Result.h"

#include <functional>
#include <memory>

namespace core {

// Saving a photo into the photo library's album "Yestermap", with its place and date.
class LibraryProcessorLayer {
public:
    using Initializer = std::function<std::shared_ptr<LibraryProcessorLayer>()>;

    virtual ~LibraryProcessorLayer() = default;

    // Downloads the photo's full image, keeps its top 95 % and adds it to the album. The
    // completion runs once, on the thread of whatever ends the save (the caller's own thread
    // only when access was denied beforehand).
    virtual void savePhoto(const Photo& photo, base::Completion<void> completion) = 0;
};

} // namespace core
