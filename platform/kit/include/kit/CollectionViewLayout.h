#pragma once

#include "kit/LayoutAttributes.h"

#include <QObject>
#include <QPointer>
#include <QRectF>
#include <QSizeF>

#include <optional>
#include <vector>

namespace kit {

class CollectionView;

// Places the elements of a collection view. A subclass answers the content size and the
// attributes of the elements; the collection view asks for them after prepare(), each time the
// layout was invalidated, and creates views only for the elements that show in its bounds.
class CollectionViewLayout : public QObject {
    Q_OBJECT
public:
    explicit CollectionViewLayout(QObject* parent = nullptr);
    ~CollectionViewLayout() override;

    // The collection view this layout serves; null before it is given to one.
    CollectionView* collectionView() const;

    // Runs before the other questions after every invalidation; the default does nothing.
    virtual void prepare() {}
    virtual QSizeF collectionViewContentSize() const = 0;
    // The elements that may show in `rect` (content coordinates); more is allowed, the collection
    // view skips what does not show.
    virtual std::vector<LayoutAttributes> layoutAttributesForElements(const QRectF& rect) const = 0;
    virtual std::optional<LayoutAttributes> layoutAttributesForItem(const IndexPath& path) const = 0;
    // The default has no supplementary views.
    virtual std::optional<LayoutAttributes> layoutAttributesForSupplementaryView(const QString& kind,
                                                                                 const IndexPath& path) const;
    // Whether a move of the visible bounds (scrolling) calls for a new layout; the default answers
    // no. A change of the collection view's size always does.
    virtual bool shouldInvalidateLayoutForBoundsChange(const QRectF& newBounds) const;

    // Asks the collection view for a new layout. Inside kit::animate() the elements move to their
    // new places with the animation; otherwise on the next layout pass.
    void invalidateLayout();

private:
    friend class CollectionView;
    QPointer<CollectionView> m_collectionView;
};

} // namespace kit
