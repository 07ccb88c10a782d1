#pragma once

#include "app/Scenes/Gallery/GalleryCollectionViewLayout.h"

#include "kit/CollectionView.h"
#include "kit/DiffableDataSource.h"
#include "kit/Window.h"

#include <QColor>

#include <memory>
#include <optional>
#include <vector>

namespace galleryfixture {

inline constexpr qreal screenWidth = 390;
inline constexpr qreal screenHeight = 844;
inline constexpr qreal bottomInset = 34;

// Gives the layout whatever snapshot the test sets.
class SnapshotSource final : public app::GalleryCollectionViewLayoutDataSource {
public:
    std::optional<app::GallerySnapshot> snapshot;
    const app::GallerySnapshot* currentSnapshot() const override { return snapshot ? &*snapshot : nullptr; }
};

// Pages 0 ... newCount + shownCount − 1 (photo ids from 100); the first newCount thumbnails in
// `newPhotos`, the others in `shown`. With `thumbnails` given only that many first photos get a
// thumbnail, so that the pages' share of a cost shows alone.
app::GallerySnapshot gallerySnapshot(int newCount, int shownCount = 0, std::optional<int> thumbnails = std::nullopt);

QColor pageColor(int page);
QColor thumbColor(int index);

// A phone window (390 x 844, bottom inset 34) filled by a paging collection view with the gallery
// layout; pages and thumbnails are plain coloured cells (kittest::CountingCell), cards dark boxes.
struct Gallery {
    explicit Gallery(const app::GallerySnapshot& snapshot);

    void scrollTo(qreal page);
    // The element query for the visible rectangle, or for the whole content and more.
    std::vector<kit::LayoutAttributes> visibleElements() const;
    std::vector<kit::LayoutAttributes> allElements() const;
    // Rows of `section` that have a view now.
    std::vector<int> visibleRows(int section) const;

    using Cells = kit::DiffableDataSource<app::GalleryCollectionSection, app::GalleryCollectionItem>;
    kit::Window window;
    std::shared_ptr<SnapshotSource> source;
    app::GalleryCollectionViewLayout* layout;
    kit::CollectionView* view;
    std::unique_ptr<Cells> cells;
};

} // namespace galleryfixture
