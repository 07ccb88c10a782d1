#pragma once

#include "kit/IndexPath.h"
#include "kit/ScrollViewDelegate.h"

namespace kit {

class CollectionView;

// What a collection view tells its delegate beyond the scroll view's reports. Defaults allow
// every selection and do nothing.
class CollectionViewDelegate : public ScrollViewDelegate {
public:
    // A tap on the item's cell asks first; false leaves the tap without effect.
    virtual bool shouldSelectItem(CollectionView*, const IndexPath&) { return true; }
    virtual void didSelectItem(CollectionView*, const IndexPath&) {}
};

} // namespace kit
