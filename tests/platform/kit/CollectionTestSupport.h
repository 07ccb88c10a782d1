#pragma once

#include "kit/CollectionView.h"
#include "kit/DiffableDataSource.h"
#include "kit/View.h"

#include "PagingStripLayout.h"

#include <memory>
#include <vector>

namespace kittest {

// The opacity a view shows with now (mid-animation too).
qreal shownOpacity(const QWidget* view);

// A cell that counts its reuses and applied layouts; its colour shows its item.
class CountingCell : public kit::CollectionViewCell {
    Q_OBJECT
public:
    CountingCell() { ++made; }
    static inline int made = 0;
    int reuses = 0;
    int applied = 0;
    int item = -1;

protected:
    void prepareForReuse() override { ++reuses; }
    void applyLayoutAttributes(const kit::LayoutAttributes&) override { ++applied; }
};

class CardView : public kit::CollectionReusableView {
    Q_OBJECT
public:
    CardView() { setBackgroundColor(QColor(30, 30, 30)); }
};

// A paging collection view of `pages` pages (items 0, 1, ...) and their thumbnails (1000 + i) in
// a second section, filling a window of `size`.
struct PagingGallery {
    // `page` makes the page cells (CountingCell when empty).
    explicit PagingGallery(int pages, const QSize& size = QSize(300, 400),
                           kit::CollectionView::CellFactory page = {});

    // Pages 0 ... pages - 1, and their thumbnails unless told otherwise.
    void apply(int pages, bool animated = false, bool thumbnails = true);
    std::vector<kit::IndexPath> visible(int section) const;
    int shownViews() const; // reusable views that are visible now

    kit::View window;
    PagingStripLayout* layout;
    kit::CollectionView* view;
    std::unique_ptr<kit::DiffableDataSource<int, int>> source;
};

} // namespace kittest
