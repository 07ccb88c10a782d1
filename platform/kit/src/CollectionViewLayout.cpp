/*
 * Supplies the base layout's defaults: no supplementary views, no relayout on bounds changes, and
 * invalidation passed on to the attached collection view. It also gives the data source's default
 * of no supplementary view.
 */
#include "kit/CollectionViewLayout.h"

#include "kit/CollectionView.h"
#include "kit/CollectionViewDataSource.h"

namespace kit {

CollectionViewLayout::CollectionViewLayout(QObject* parent)
    : QObject(parent)
{
}

CollectionViewLayout::~CollectionViewLayout() = default;

CollectionView* CollectionViewLayout::collectionView() const { return m_collectionView; }

std::optional<LayoutAttributes> CollectionViewLayout::layoutAttributesForSupplementaryView(const QString&,
                                                                                           const IndexPath&) const
{
    return std::nullopt;
}

bool CollectionViewLayout::shouldInvalidateLayoutForBoundsChange(const QRectF&) const { return false; }

void CollectionViewLayout::invalidateLayout()
{
    // With no collection view attached there is nothing to lay out again, so the request is
    // dropped.
    if (m_collectionView)
        m_collectionView->invalidateLayout();
}

CollectionReusableView* CollectionViewDataSource::supplementaryView(CollectionView*, const QString&, const IndexPath&)
{
    return nullptr;
}

} // namespace kit
