/*
 * Builds gallery snapshots and a phone-sized window whose collection view uses the real gallery
 * layout, so that layout tests can read element frames. gallerySnapshot makes the data. Gallery
 * gives the layout a SnapshotSource, registers counting cells coloured per item, and shows the
 * window before it applies the snapshot. The helpers scroll by whole screens and ask the layout or
 * the view what falls inside a rect.
 */
#include "GalleryLayoutFixture.h"

#include "CollectionTestSupport.h"

namespace galleryfixture {

using app::GalleryCollectionItem;
using app::GalleryCollectionSection;
using app::GalleryCollectionViewLayout;
using kit::IndexPath;

// Every photo becomes a page in the photo section, and the first `thumbnails` photos also get
// previews: those below newCount go to newPhotos and the rest to shown. With newCount 2,
// shownCount 3 and thumbnails 4, ids 100–104 become pages, previews 100–101 are new and 102–103
// are shown. The shown section is added only when it has previews.
app::GallerySnapshot gallerySnapshot(int newCount, int shownCount, std::optional<int> thumbnails)
{
    app::GallerySnapshot snapshot;
    std::vector<GalleryCollectionItem> pages;
    std::vector<GalleryCollectionItem> fresh;
    std::vector<GalleryCollectionItem> seen;
    const int kept = thumbnails.value_or(newCount + shownCount);
    for (int i = 0; i < newCount + shownCount; ++i) {
        core::Photo photo;
        photo.id = 100 + i;
        pages.push_back(GalleryCollectionItem::page(photo));
        if (i < kept)
            (i < newCount ? fresh : seen).push_back(GalleryCollectionItem::preview(photo));
    }
    snapshot.appendSections({GalleryCollectionSection::photo, GalleryCollectionSection::newPhotos});
    snapshot.appendItems(pages, GalleryCollectionSection::photo);
    snapshot.appendItems(fresh, GalleryCollectionSection::newPhotos);
    if (!seen.empty()) {
        snapshot.appendSections({GalleryCollectionSection::shown});
        snapshot.appendItems(seen, GalleryCollectionSection::shown);
    }
    return snapshot;
}

// Hue steps of 47 degrees per index; pages are muted and thumbnails saturated, so pictures tell
// them apart.
QColor pageColor(int page) { return QColor::fromHsv(page * 47 % 360, 120, 200); }
QColor thumbColor(int index) { return QColor::fromHsv(index * 47 % 360, 255, 255); }

Gallery::Gallery(const app::GallerySnapshot& snapshot)
    : source(std::make_shared<SnapshotSource>())
    , layout(new GalleryCollectionViewLayout(source))
    , view(new kit::CollectionView(layout, &window))
{
    window.resize(int(screenWidth), int(screenHeight));
    window.setSafeAreaInsets(QMarginsF(0, 47, 0, bottomInset));
    view->setGeometry(0, 0, int(screenWidth), int(screenHeight));
    view->setPagingEnabled(true);
    view->registerCell<kittest::CountingCell>(QStringLiteral("page"));
    view->registerCell<kittest::CountingCell>(QStringLiteral("thumb"));
    const QString card = GalleryCollectionViewLayout::descriptionKind();
    view->registerSupplementaryView(card, card, [] { return new kittest::CardView; });
    cells = std::make_unique<Cells>(view, [](kit::CollectionView* v, const IndexPath& path,
                                             const GalleryCollectionItem& item) {
        const bool page = !item.isPreview();
        auto* cell = static_cast<kittest::CountingCell*>(
            v->dequeueReusableCell(page ? QStringLiteral("page") : QStringLiteral("thumb"), path));
        // Photo ids start at 100, so item is the photo's index.
        cell->item = int(item.photo.id - 100);
        cell->contentView()->setBackgroundColor(page ? pageColor(cell->item) : thumbColor(cell->item));
        return cell;
    });
    cells->setSupplementaryViewProvider([](kit::CollectionView* v, const QString& kind, const IndexPath& path) {
        return v->dequeueReusableSupplementaryView(kind, kind, path);
    });
    window.show();
    // The source gets the snapshot before apply, so the layout reads the same data the view shows.
    source->snapshot = snapshot;
    cells->apply(snapshot, false);
}

void Gallery::scrollTo(qreal page) { view->setContentOffset(QPointF(page * screenWidth, 0)); }

std::vector<kit::LayoutAttributes> Gallery::visibleElements() const
{
    return layout->layoutAttributesForElements(view->visibleRect());
}

// The rect reaches one screen beyond the content on the left, right and top, and two screens below
// it, so off-content elements are caught.
std::vector<kit::LayoutAttributes> Gallery::allElements() const
{
    const QRectF around(QPointF(-screenWidth, -screenHeight),
                        view->contentSize() + QSizeF(2 * screenWidth, 3 * screenHeight));
    return layout->layoutAttributesForElements(around);
}

// Item numbers of the visible index paths in one section, in the order the view reports them.
std::vector<int> Gallery::visibleRows(int section) const
{
    std::vector<int> rows;
    for (const IndexPath& path : view->indexPathsForVisibleItems()) {
        if (path.section == section)
            rows.push_back(path.item);
    }
    return rows;
}

} // namespace galleryfixture
