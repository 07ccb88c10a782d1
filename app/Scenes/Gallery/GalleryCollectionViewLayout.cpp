/*
 * Computes the gallery's geometry fresh on every query from the collection view's frame, safe-area
 * inset, content offset and item counts. Section 0 holds full-size pages placed side by side.
 * Every later section adds thumbnails to one shared row, numbered continuously across sections.
 * Each page also has a description card above that row. The display state moves the cards and
 * thumbnails below the view's bottom edge when hidden. A toggle publishes the new state and
 * re-lays out inside an animation.
 */
#include "app/Scenes/Gallery/GalleryCollectionViewLayout.h"

#include "kit/Animation.h"
#include "kit/CollectionView.h"
#include "kit/ViewSupport.h"

#include <QPointer>

#include <algorithm>
#include <cmath>

namespace app {
namespace {

using Layout = GalleryCollectionViewLayout;

// What one answer needs of the collection view, read once per question.
struct Geometry {
    // Width and height are the collection view's own; they are also the size of each page.
    qreal width = 0;
    qreal height = 0;
    // The bottom edge of the collection view's frame. Thumbnails and cards are placed up from
    // here.
    qreal maxY = 0;
    // The safe-area bottom inset, which keeps the thumbnail row and cards clear of the screen
    // edge.
    qreal bottomInset = 0;
    // Horizontal shift shared by every thumbnail: keeps the current page's thumbnail centred.
    qreal thumbnailShift = 0;
    // The number of pages in section 0, as the collection view reports it.
    int pages = 0;
    // True when the display state is hidden; then thumbnails and cards sit below maxY.
    bool hidden = false;

    // Without a view, zero geometry is returned, apart from the hidden flag.
    static Geometry of(const kit::CollectionView* view, Layout::DisplayState state)
    {
        Geometry g;
        g.hidden = state == Layout::DisplayState::hidden;
        if (!view)
            return g;
        const QRectF frame(view->geometry());
        g.width = frame.width();
        g.height = frame.height();
        g.maxY = frame.bottom();
        g.bottomInset = kit::safeAreaInsets(view).bottom();
        g.pages = view->numberOfItems(0);
        const qreal offset = view->contentOffset().x();
        const qreal contentWidth = view->contentSize().width();
        // Scroll progress as a fraction of the content width. A zero content width gives 0,
        // avoiding a division by zero.
        const qreal progress = contentWidth > 0 ? offset / contentWidth : 0;
        // Example: width 400, 5 pages, content width 2000, offset 800. Progress is 0.4, so the
        // shift is 800 − 0.4 × 48 × 5 = 704. Thumbnail 2 then sits at 200 − 20 + 96 + 704 = 980,
        // which is 180 on screen. Its centre, at 200, is the view's centre.
        g.thumbnailShift = offset - progress * Layout::thumbnailPitch * g.pages;
        return g;
    }

    // Rows of section 0 worth laying out: the page under the horizontal centre and two each side
    // (only the next one on the first page).
    std::pair<int, int> nearbyPages(qreal offset) const
    {
        // Example: width 400, offset 800. floor((200 + 800) / 400) = 2, so rows 0 to 4 are laid
        // out, clamped to the last page.
        const int current = width > 0 ? int(std::floor((width * 0.5 + offset) / width)) : 0;
        const int first = current == 0 ? 0 : current - 2;
        const int last = current == 0 ? 1 : current + 2;
        // With no pages, last is −1 and the range is empty.
        return {std::max(first, 0), std::min(last, pages - 1)};
    }

    kit::LayoutAttributes page(const kit::IndexPath& path) const
    {
        return kit::LayoutAttributes::cell(path, QRectF(path.item * width, 0, width, height));
    }

    kit::LayoutAttributes thumbnail(const kit::IndexPath& path, int index) const
    {
        // When hidden, the row sits a full thumbnail height below the view's bottom edge, out of
        // sight.
        const qreal y = hidden ? maxY + Layout::thumbnailHeight
                               : maxY - Layout::thumbnailHeight - Layout::spacing - bottomInset;
        // Thumbnails are centred on the view's middle and spaced by the pitch. The shared
        // transform then slides the whole row.
        const qreal x = width * 0.5 - Layout::thumbnailWidth / 2 + Layout::thumbnailPitch * index;
        auto attributes
            = kit::LayoutAttributes::cell(path, QRectF(x, y, Layout::thumbnailWidth, Layout::thumbnailHeight));
        attributes.transform = QTransform::fromTranslate(thumbnailShift, 0);
        // zIndex 1 keeps the thumbnails drawn above the pages.
        attributes.zIndex = 1;
        return attributes;
    }

    kit::LayoutAttributes card(const kit::IndexPath& path) const
    {
        const QRectF over = page(path).frame;
        // Ends twice the spacing above the thumbnail row.
        const qreal y = hidden ? maxY + Layout::thumbnailHeight
                               : over.bottom() - Layout::spacing - Layout::thumbnailHeight - 2 * Layout::spacing
                - Layout::cardHeight - bottomInset;
        return kit::LayoutAttributes::supplementaryView(
            Layout::descriptionKind(), path,
            QRectF(over.left() + Layout::cardInset, y, over.width() - 2 * Layout::cardInset, Layout::cardHeight));
    }
};

} // namespace

GalleryCollectionViewLayout::GalleryCollectionViewLayout(std::weak_ptr<GalleryCollectionViewLayoutDataSource> dataSource,
                                                         QObject* parent)
    : kit::CollectionViewLayout(parent)
    , m_dataSource(std::move(dataSource))
    , m_state(DisplayState::detail)
{
}

GalleryCollectionViewLayout::~GalleryCollectionViewLayout() = default;

// The state is flipped and published first. The layout is then invalidated inside the animation,
// so cards and thumbnails glide to their new places.
void GalleryCollectionViewLayout::toggleDisplayState()
{
    m_displayState = m_displayState == DisplayState::detail ? DisplayState::hidden : DisplayState::detail;
    m_state.onNext(m_displayState);
    QPointer<GalleryCollectionViewLayout> self(this);
    // The QPointer lets the animation run safely even if the layout is destroyed before it fires.
    kit::animate(toggleDuration, [self] {
        if (self)
            self->invalidateLayout();
    });
}

QSizeF GalleryCollectionViewLayout::collectionViewContentSize() const
{
    const kit::CollectionView* view = collectionView();
    if (!view)
        return {};
    const std::shared_ptr<GalleryCollectionViewLayoutDataSource> source = m_dataSource.lock();
    const GallerySnapshot* snapshot = source ? source->currentSnapshot() : nullptr;
    // The page count comes from the data source's snapshot, not the view. Once the data source is
    // gone, the content has zero width.
    const int pages = snapshot ? int(snapshot->itemsInSection(0).size()) : 0;
    return QSizeF(view->width() * qreal(pages), view->height());
}

std::vector<kit::LayoutAttributes> GalleryCollectionViewLayout::layoutAttributesForElements(const QRectF& rect) const
{
    const kit::CollectionView* view = collectionView();
    if (!view || rect.isEmpty())
        return {};
    const int sections = view->numberOfSections();
    if (sections == 0)
        return {};
    const Geometry g = Geometry::of(view, m_displayState);
    const auto [first, last] = g.nearbyPages(view->contentOffset().x());

    size_t thumbnails = 0;
    for (int section = 1; section < sections; ++section)
        thumbnails += size_t(view->numberOfItems(section));
    std::vector<kit::LayoutAttributes> items;
    // Space is reserved for a page and a card per nearby row, plus every thumbnail.
    items.reserve(size_t(std::max(0, last - first + 1)) * 2 + thumbnails);
    std::vector<kit::LayoutAttributes> cards;

    for (int row = first; row <= last; ++row) {
        const kit::IndexPath path{0, row};
        // Nearby pages are always returned, whether or not they meet rect. Only the cards are
        // filtered by rect.
        items.push_back(g.page(path));
        kit::LayoutAttributes card = g.card(path);
        if (card.frame.intersects(rect))
            cards.push_back(std::move(card));
    }
    int index = 0;
    // index keeps counting across sections, so the new and the already-shown thumbnails form one
    // continuous row.
    for (int section = 1; section < sections; ++section) {
        const int count = view->numberOfItems(section);
        for (int row = 0; row < count; ++row)
            items.push_back(g.thumbnail(kit::IndexPath{section, row}, index++));
    }
    // Cards go last, after the thumbnails.
    std::move(cards.begin(), cards.end(), std::back_inserter(items));
    return items;
}

std::optional<kit::LayoutAttributes> GalleryCollectionViewLayout::layoutAttributesForItem(const kit::IndexPath& path) const
{
    const kit::CollectionView* view = collectionView();
    const Geometry g = Geometry::of(view, m_displayState);
    if (path.section == 0)
        return g.page(path);
    int index = path.item;
    // The thumbnail's place in the row counts the items of every earlier thumbnail section.
    // Without a view, only the item number is used.
    for (int section = 1; section < path.section && view; ++section)
        index += view->numberOfItems(section);
    return g.thumbnail(path, index);
}

std::optional<kit::LayoutAttributes> GalleryCollectionViewLayout::layoutAttributesForSupplementaryView(
    const QString&, const kit::IndexPath& path) const
{
    // Only pages have cards. The requested kind is ignored.
    if (path.section != 0)
        return std::nullopt;
    return Geometry::of(collectionView(), m_displayState).card(path);
}

bool GalleryCollectionViewLayout::shouldInvalidateLayoutForBoundsChange(const QRectF&) const { return true; }

} // namespace app
