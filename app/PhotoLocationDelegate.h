#pragma once

#include "core/PhotoItem.h"

namespace app {

// Told which photo was picked on the photo-location sheet. The route that opens the sheet holds
// its delegate strongly; the sheet holds it weakly.
class PhotoLocationDelegate {
public:
    virtual ~PhotoLocationDelegate() = default;
    virtual void didSelectPhoto(const core::Photo& photo) = 0;
};

} // namespace app
