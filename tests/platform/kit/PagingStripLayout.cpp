/*
 * Computes page, thumbnail and card frames on demand from the collection view's current size, item
 * counts and content offset, keeping no cache; each query answers empty when there is no
 * collection view. layoutAttributesForElements builds its list by calling the single-item and card
 * queries, so every query gives the same frames.
 */
#include "PagingStripLayout.h"

#include "kit/CollectionView.h"

#include <cmath>

namespace kittest {

using kit::IndexPath;
using kit::LayoutAttributes;

QSizeF PagingStripLayout::collectionViewContentSize() const
{
    const kit::CollectionView* view = collectionView();
    if (!view)
        return {};
    // Pages sit side by side at the view's size: 5 pages in a 300-wide view give 1500 points.
    return QSizeF(view->width() * view->numberOfItems(0), view->height());
}

std::optional<LayoutAttributes> PagingStripLayout::layoutAttributesForItem(const IndexPath& path) const
{
    const kit::CollectionView* view = collectionView();
    if (!view)
        return std::nullopt;
    const qreal w = view->width();
    const qreal h = view->height();
    if (path.section == 0)
        return LayoutAttributes::cell(path, QRectF(path.item * w, 0, w, h));
    // Thumbnail numbering continues across sections: item 2 of section 2, after 3 thumbnails in
    // section 1, is index 5.
    int index = path.item;
    for (int section = 1; section < path.section; ++section)
        index += view->numberOfItems(section);
    // With h 400, shown thumbnails start at y 352, 8 above the bottom; hidden ones at y 440, below
    // it.
    const qreal y = thumbnailsHidden ? h + thumbnailHeight : h - thumbnailHeight - spacing;
    LayoutAttributes attributes
        = LayoutAttributes::cell(path, QRectF(w / 2 - thumbnailWidth / 2 + pitch * index, y, thumbnailWidth, thumbnailHeight));
    const qreal offset = view->contentOffset().x();
    const qreal contentWidth = view->contentSize().width();
    // slide = offset minus page number times pitch: with w 300, 5 pages and offset 600, 600 − 96 =
    // 504, putting thumbnail 2 at the view's centre; zero content width skips the division.
    const qreal slide = contentWidth > 0 ? offset - offset / contentWidth * pitch * view->numberOfItems(0) : 0;
    attributes.transform = QTransform::fromTranslate(slide, 0);
    // zIndex 1 keeps thumbnails above the pages.
    attributes.zIndex = 1;
    return attributes;
}

std::optional<LayoutAttributes> PagingStripLayout::layoutAttributesForSupplementaryView(const QString&,
                                                                                       const IndexPath& path) const
{
    const kit::CollectionView* view = collectionView();
    if (!view || path.section != 0)
        return std::nullopt;
    // The collection view was checked above, so the page query has a value here.
    const QRectF page = layoutAttributesForItem(path)->frame;
    // Shown, a card's bottom lies 2·spacing + thumbnailHeight above the page's: with h 400 it
    // spans 244 to 344, 8 above the thumbnails.
    const qreal y = thumbnailsHidden ? page.bottom() + thumbnailHeight
                                     : page.bottom() - 2 * spacing - thumbnailHeight - cardHeight;
    return LayoutAttributes::supplementaryView(cardKind(), path,
        QRectF(page.left() + cardInset, y, page.width() - 2 * cardInset, cardHeight));
}

std::vector<LayoutAttributes> PagingStripLayout::layoutAttributesForElements(const QRectF& rect) const
{
    const kit::CollectionView* view = collectionView();
    if (!view || rect.isEmpty() || view->numberOfSections() == 0 || view->width() <= 0)
        return {};
    const qreal w = view->width();
    // The current page is the one holding the view's centre: offset 450 in a 300-wide view gives
    // floor(600 / 300) = 2.
    const int current = int(std::floor((w / 2 + view->contentOffset().x()) / w));
    const int pages = view->numberOfItems(0);
    // On page 0 only pages 0 and 1 are returned; otherwise two each side, clipped to the existing
    // pages.
    const int first = std::max(0, current == 0 ? 0 : current - 2);
    const int last = std::min(pages - 1, current == 0 ? 1 : current + 2);

    int thumbnails = 0;
    for (int section = 1; section < view->numberOfSections(); ++section)
        thumbnails += view->numberOfItems(section);
    std::vector<LayoutAttributes> items;
    // Room for one page and one card per page in range, plus every thumbnail.
    items.reserve(size_t(2 * (last - first + 1) + thumbnails));
    std::vector<LayoutAttributes> cards;
    for (int row = first; row <= last; ++row) {
        items.push_back(*layoutAttributesForItem({0, row}));
        // Only cards are tested against the rect; pages in range and all thumbnails are returned
        // whatever the rect.
        if (auto card = layoutAttributesForSupplementaryView(cardKind(), {0, row}); card && card->frame.intersects(rect))
            cards.push_back(*card);
    }
    for (int section = 1; section < view->numberOfSections(); ++section) {
        for (int row = 0; row < view->numberOfItems(section); ++row)
            items.push_back(*layoutAttributesForItem({section, row}));
    }
    // Cards come last, after every page and thumbnail.
    items.insert(items.end(), cards.begin(), cards.end());
    return items;
}

} // namespace kittest
