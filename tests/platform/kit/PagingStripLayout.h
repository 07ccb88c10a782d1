#pragma once

#include "kit/CollectionViewLayout.h"

namespace kittest {

// A paging layout as a photo gallery has one: section 0 holds pages as large as the collection
// view, side by side; every later section holds small thumbnails in one row near the bottom that
// slides with the pages so that the current page's thumbnail stays centred; each page has a card
// (a supplementary view) above the row. The element query answers the pages near the current one
// (two each side), their cards and every thumbnail, and everything is recomputed at each scroll
// step. `thumbnailsHidden` moves the thumbnails and cards below the bottom edge.
class PagingStripLayout : public kit::CollectionViewLayout {
public:
    static constexpr qreal thumbnailWidth = 40;
    static constexpr qreal thumbnailHeight = 40;
    static constexpr qreal pitch = 48;
    static constexpr qreal spacing = 8;
    static constexpr qreal cardHeight = 100;
    static constexpr qreal cardInset = 16;
    static QString cardKind() { return QStringLiteral("card"); }

    bool thumbnailsHidden = false;

    QSizeF collectionViewContentSize() const override;
    std::vector<kit::LayoutAttributes> layoutAttributesForElements(const QRectF& rect) const override;
    std::optional<kit::LayoutAttributes> layoutAttributesForItem(const kit::IndexPath& path) const override;
    std::optional<kit::LayoutAttributes> layoutAttributesForSupplementaryView(const QString& kind,
                                                                             const kit::IndexPath& path) const override;
    bool shouldInvalidateLayoutForBoundsChange(const QRectF&) const override { return true; }
};

} // namespace kittest
