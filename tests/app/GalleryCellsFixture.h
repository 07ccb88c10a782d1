#pragma once

#include "app/Scenes/Gallery/GalleryCollectionItem.h"
#include "app/Scenes/Gallery/GalleryCollectionSection.h"
#include "app/Scenes/Gallery/GalleryProcessorLayer.h"
#include "app/Scenes/Gallery/GalleryViewModel.h"

#include "core/PhotoItem.h"
#include "kit/CollectionView.h"
#include "kit/DiffableDataSource.h"
#include "kit/Window.h"

#include "LoopbackServer.h"

#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

namespace app {
class GalleryCollectionViewLayout;
}

namespace apptest {

// Bookkeeping that only records what the pages report.
class RecordingGalleryProcessor final : public app::GalleryProcessorLayer {
public:
    std::pair<QList<core::Photo>, QList<core::Photo>> split(const QList<core::Photo>& list) const override
    {
        return {list, {}};
    }
    void addShownPhoto(qint64 id) override { shown.push_back(id); }

    QList<qint64> shown;
};

// The rating prompt of the run, counting into a settings file of its own.
void configureRatingPrompt();
int significantUses();

// A collection view of gallery cells on a 390 x 844 phone window, filled as the gallery screen
// fills it: pages in section 0 with their cards, thumbnails in section 1, placed by the gallery
// layout, with the cells' reuse identifiers. Each card records its texts when it is dequeued,
// before its next photo is written.
struct CellGallery : app::GalleryCollectionViewLayoutDataSource {
    using Section = app::GalleryCollectionSection;
    using Item = app::GalleryCollectionItem;

    explicit CellGallery(const QList<core::Photo>& photos, std::shared_ptr<app::GalleryProcessorLayer> processor);
    ~CellGallery() override;

    const app::GallerySnapshot* currentSnapshot() const override;

    void showPage(int page);
    kit::CollectionViewCell* cell(int section, int item) const;

    std::unique_ptr<kit::Window> window;
    app::GalleryCollectionViewLayout* layout = nullptr;
    kit::CollectionView* view = nullptr;
    std::unique_ptr<kit::DiffableDataSource<Section, Item>> source;
    std::shared_ptr<app::GalleryProcessorLayer> processor;
    QList<core::Photo> photos;
    // "title|subtitle|address" of each card as it was dequeued.
    QStringList dequeuedCards;
    std::shared_ptr<bool> alive = std::make_shared<bool>(true);
};

// An image server for the cells: /a/<name>.png full images (1000 x 800) and /h/<name>.png
// previews (300 x 225) of any name, /a/slow.png after a second, /a/page.html (not an image),
// /a/huge.jpg (a header claiming 20000 x 20000 pixels); anything else 404.
class CellImageServer {
public:
    CellImageServer();

    core::Photo photo(qint64 id, const QString& fullImage = {}) const;
    testsupport::LoopbackServer& server() { return m_server; }

private:
    testsupport::LoopbackServer m_server;
};

} // namespace apptest
