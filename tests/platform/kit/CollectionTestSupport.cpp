/*
 * Builds the paging gallery that the collection view tests share. The constructor sets up a
 * collection view with a PagingStripLayout inside a window, registers the page and thumbnail cells
 * and the card view, and attaches a diffable data source. It then shows the window and applies the
 * first snapshot. Each later apply rebuilds the whole snapshot, so it replaces the items shown.
 * visible and shownViews read back what the view presents at that moment.
 */
#include "CollectionTestSupport.h"

#include <QGraphicsOpacityEffect>

#include <algorithm>

namespace kittest {

using namespace kit;

// A view with no effect, or with an effect of another kind, counts as fully opaque.
qreal shownOpacity(const QWidget* view)
{
    const auto* effect = qobject_cast<QGraphicsOpacityEffect*>(view->graphicsEffect());
    return effect ? effect->opacity() : 1.0;
}

PagingGallery::PagingGallery(int pages, const QSize& size, CollectionView::CellFactory page)
    : layout(new PagingStripLayout)
    , view(new CollectionView(layout, &window))
{
    window.resize(size);
    view->setGeometry(QRect(QPoint(), size));
    view->setPagingEnabled(true);
    view->setBackgroundColor(QColor(20, 20, 20));
    // The cell provider below casts every dequeued cell to CountingCell, so a custom page factory
    // has to make CountingCell-derived cells.
    if (page)
        view->registerCell(QStringLiteral("page"), std::move(page));
    else
        view->registerCell<CountingCell>(QStringLiteral("page"));
    view->registerCell<CountingCell>(QStringLiteral("thumb"));
    view->registerSupplementaryView(PagingStripLayout::cardKind(), QStringLiteral("card"), [] { return new CardView; });
    source = std::make_unique<DiffableDataSource<int, int>>(view, [](CollectionView* v, const IndexPath& path, const int& item) {
        auto* cell = static_cast<CountingCell*>(
            v->dequeueReusableCell(path.section == 0 ? QStringLiteral("page") : QStringLiteral("thumb"), path));
        cell->item = item;
        // Page 3 gets hue 141 and its thumbnail 1003 gets (3 × 47) % 360 = 141 too, so a page and
        // its thumbnail share a hue: pale for the page (saturation 120), vivid for the thumbnail.
        const int hue = (item % 1000) * 47 % 360;
        cell->contentView()->setBackgroundColor(path.section == 0 ? QColor::fromHsv(hue, 120, 200) : QColor::fromHsv(hue, 255, 255));
        return cell;
    });
    source->setSupplementaryViewProvider([](CollectionView* v, const QString& kind, const IndexPath& path) {
        return v->dequeueReusableSupplementaryView(kind, QStringLiteral("card"), path);
    });
    window.show();
    apply(pages);
}

void PagingGallery::apply(int pages, bool animated, bool thumbnails)
{
    DiffableDataSourceSnapshot<int, int> snapshot;
    snapshot.appendSections({0, 1});
    // With pages 0 both vectors are empty, so both sections exist but hold no items.
    std::vector<int> items(static_cast<size_t>(pages));
    std::vector<int> thumbs(static_cast<size_t>(pages));
    for (int i = 0; i < pages; ++i) {
        items[size_t(i)] = i;
        thumbs[size_t(i)] = 1000 + i;
    }
    snapshot.appendItems(items, 0);
    // Without thumbnails, section 1 is still appended but stays empty.
    if (thumbnails)
        snapshot.appendItems(thumbs, 1);
    source->apply(snapshot, animated);
}

std::vector<IndexPath> PagingGallery::visible(int section) const
{
    std::vector<IndexPath> paths = view->indexPathsForVisibleItems();
    // indexPathsForVisibleItems spans every section, so it is filtered down to the one asked for.
    std::erase_if(paths, [section](const IndexPath& p) { return p.section != section; });
    return paths;
}

int PagingGallery::shownViews() const
{
    // Only direct children of the content view are counted, and isVisibleTo skips the hidden ones,
    // such as views waiting in a reuse queue.
    const auto views = view->contentView()->findChildren<CollectionReusableView*>(Qt::FindDirectChildrenOnly);
    return int(std::ranges::count_if(views, [](const QWidget* w) { return w->isVisibleTo(w->parentWidget()); }));
}

} // namespace kittest
