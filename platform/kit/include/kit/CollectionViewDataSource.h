#pragma once

#include "kit/IndexPath.h"

#include <QString>

namespace kit {

class CollectionReusableView;
class CollectionView;
class CollectionViewCell;

// What a collection view shows: the numbers of sections and items, and the view of each element,
// made through the collection view's dequeue functions.
class CollectionViewDataSource {
public:
    virtual ~CollectionViewDataSource() = default;

    virtual int numberOfSections(CollectionView* view) const = 0;
    virtual int numberOfItems(CollectionView* view, int section) const = 0;
    // Null skips the item.
    virtual CollectionViewCell* cellForItem(CollectionView* view, const IndexPath& path) = 0;
    // Null (the default) skips the supplementary view.
    virtual CollectionReusableView* supplementaryView(CollectionView* view, const QString& kind, const IndexPath& path);
};

} // namespace kit
