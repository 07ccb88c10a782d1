/*
 * Builds the gallery fixtures shared by the cell tests: a rating prompt for the run, a collection
 * view filled the way the gallery screen fills it, and a loopback image server that answers by
 * path. configureRatingPrompt has to run before significantUses reports anything other than -1.
 * CellGallery's constructor creates the window, layout and view, registers the cells and the card,
 * and installs a data source with cell and card providers. It then applies one snapshot and lays
 * the view out; from then on the layout reads that snapshot back through currentSnapshot.
 * CellImageServer::photo builds photos whose file and thumb URLs point at the server's routes.
 */
#include "GalleryCellsFixture.h"

#include "TestImages.h"
#include "UiTestSupport.h"

#include "app/AppRating.h"
#include "app/ServicesConfiguration.h"
#include "app/Scenes/Gallery/GalleryCollectionViewLayout.h"
#include "app/Scenes/Gallery/Subviews/GalleryDescriptionView.h"
#include "app/Scenes/Gallery/Subviews/GalleryPhotoCell.h"
#include "app/Scenes/Gallery/Subviews/GalleryPreviewCell.h"

#include "ui/Components/LinkLabel.h"
#include "ui/ReuseIdentifier.h"
#include "kit/Label.h"
#include "kit/ViewSupport.h"
#include "rating/RatingPrompt.h"

#include <QTemporaryDir>

namespace apptest {

using app::GalleryCollectionItem;
using app::GalleryCollectionSection;
using app::GalleryDescriptionView;
using app::GalleryPhotoCell;
using app::GalleryPreviewCell;

// Configures the prompt once per process: once a prompt exists, a later call returns at once, so
// the temporary folder and the environment variable are set only on the first call.
void configureRatingPrompt()
{
    if (app::AppRating::prompt())
        return;
    // The prompt keeps its counters in the user's settings: give this run a folder of its own.
    static QTemporaryDir settings;
    // The variable is set before configure() runs, so anything that call resolves from it sees the
    // run's own folder, which the static keeps until the process exits.
    qputenv("XDG_CONFIG_HOME", settings.path().toUtf8());
    app::AppRating::configure(app::ratingConfiguration());
}

// Because the count is shared by the whole run, tests compare it before and after an action rather
// than against a fixed number; -1 means no prompt has been configured.
int significantUses()
{
    const auto prompt = app::AppRating::prompt();
    return prompt ? prompt->usage().significantUses : -1;
}

CellGallery::CellGallery(const QList<core::Photo>& list, std::shared_ptr<app::GalleryProcessorLayer> bookkeeping)
    : window(uitest::makeKeyWindow())
    , processor(std::move(bookkeeping))
    , photos(list)
{
    // The layout holds its data source weakly: share this gallery's lifetime through `alive`.
    layout = new app::GalleryCollectionViewLayout(
        std::shared_ptr<app::GalleryCollectionViewLayoutDataSource>(alive, this));
    // The view is a child of the window and covers all of it; paging makes each page one view
    // width, which showPage's offsets rely on.
    view = new kit::CollectionView(layout, window.get());
    view->setGeometry(QRect(QPoint(), window->size()));
    view->setPagingEnabled(true);
    view->show();
    // Both cell types and the card are registered before the data source exists, because its
    // providers dequeue them by these identifiers.
    view->registerCell<GalleryPhotoCell>(ui::reuseIdentifier<GalleryPhotoCell>());
    view->registerCell<GalleryPreviewCell>(ui::reuseIdentifier<GalleryPreviewCell>());
    const QString cardIdentifier = ui::reuseIdentifier<GalleryDescriptionView>();
    view->registerSupplementaryView(app::GalleryCollectionViewLayout::descriptionKind(), cardIdentifier,
                                    [] { return new GalleryDescriptionView; });

    // Preview items get a GalleryPreviewCell that is only given its photo; page items get a
    // GalleryPhotoCell that also receives the bookkeeping and the layout, so a finished load can
    // be recorded and a tap can toggle the display state.
    source = std::make_unique<kit::DiffableDataSource<Section, Item>>(
        view, [this](kit::CollectionView* collection, const kit::IndexPath& path, const Item& item) -> kit::CollectionViewCell* {
            if (item.isPreview()) {
                auto* cell = static_cast<GalleryPreviewCell*>(
                    collection->dequeueReusableCell(ui::reuseIdentifier<GalleryPreviewCell>(), path));
                cell->setPhoto(item.photo);
                return cell;
            }
            auto* cell = static_cast<GalleryPhotoCell*>(
                collection->dequeueReusableCell(ui::reuseIdentifier<GalleryPhotoCell>(), path));
            // The bookkeeping is set before setPhoto, the same order the cell tests use, so it is
            // already in place when the load that setPhoto starts finishes.
            cell->setGalleryProcessorLayer(processor);
            cell->setPhoto(item.photo);
            cell->setGalleryLayout(layout);
            return cell;
        });
    source->setSupplementaryViewProvider(
        [this, cardIdentifier](kit::CollectionView* collection, const QString& kind, const kit::IndexPath& path) {
            auto* card = static_cast<GalleryDescriptionView*>(
                collection->dequeueReusableSupplementaryView(kind, cardIdentifier, path));
            // The texts are read before setPhoto, so each entry shows what the card held on
            // arrival; a card with empty labels and no attributed address joins to "||".
            const std::optional<kit::AttributedString> address = card->addressLabel()->attributedText();
            dequeuedCards << QStringList{card->titleLabel()->text(), card->subtitleLabel()->text(),
                                         address ? address->string() : QString()}
                                 .join(u'|');
            // Cards belong to section 0, so the item index selects the photo; QList::value yields
            // a default Photo for an index outside the list.
            card->setPhoto(photos.value(path.item));
            return card;
        });

    // Both sections list the photos in the same order, so item i of either section stands for
    // photos[i].
    kit::DiffableDataSourceSnapshot<Section, Item> snapshot;
    snapshot.appendSections({Section::photo, Section::newPhotos});
    std::vector<Item> pages, thumbnails;
    for (const core::Photo& photo : photos) {
        pages.push_back(Item::page(photo));
        thumbnails.push_back(Item::preview(photo));
    }
    snapshot.appendItems(pages, Section::photo);
    snapshot.appendItems(thumbnails, Section::newPhotos);
    // The snapshot is applied without animation, and the forced layout creates the visible cells
    // before the constructor returns, so tests can call cell() at once.
    source->apply(snapshot, false);
    kit::layoutIfNeeded(window.get());
}

CellGallery::~CellGallery()
{
    // The data source is dropped first, while the view, the window and `alive` still exist; the
    // remaining members then go in reverse declaration order, with `alive` first and the window
    // last.
    source.reset();
}

const app::GallerySnapshot* CellGallery::currentSnapshot() const
{
    // The layout can ask for the snapshot while the constructor is still running, before source
    // has been assigned; it gets nullptr then.
    return source ? &source->snapshot() : nullptr;
}

void CellGallery::showPage(int page)
{
    // With paging, page n sits n view widths to the right: page 5 on a 390-wide view is offset
    // 1950.
    view->setContentOffset(QPointF(page * view->width(), 0));
}

kit::CollectionViewCell* CellGallery::cell(int section, int item) const
{
    // Returns null when the view holds no cell for that path, for example an item that is off
    // screen.
    return view->cellForItem({section, item});
}

CellImageServer::CellImageServer()
{
    m_server.setHandler([](const testsupport::LoopbackServer::Request& request) {
        using Reply = testsupport::LoopbackServer::Reply;
        const QString path = request.path();
        if (path == QLatin1String("/a/slow.png"))
            return Reply{.body = testimages::encoded({1000, 800}, Qt::darkCyan), .delay = std::chrono::seconds(1)};
        if (path == QLatin1String("/a/page.html"))
            return Reply{.contentType = "text/html", .body = "<html><body>Photo of the day</body></html>"};
        if (path == QLatin1String("/a/huge.jpg"))
            return Reply{.contentType = "image/jpeg", .body = testimages::jpegClaiming({20000, 20000})};
        if (path.startsWith(QLatin1String("/a/")) && path.endsWith(QLatin1String(".png")))
            return Reply{.contentType = "image/png", .body = testimages::encoded({1000, 800}, QColor(90, 110, 160))};
        if (path.startsWith(QLatin1String("/h/")) && path.endsWith(QLatin1String(".png")))
            return Reply{.contentType = "image/png", .body = testimages::encoded({300, 225}, QColor(200, 120, 40))};
        return Reply{.status = 404, .contentType = "text/html", .body = "<html><body>Not found</body></html>"};
    });
}

// Every photo has the same location and years 1900 to 1910. Only the full image path can be
// overridden: id 5 gives /a/p5.png and /h/p5.png unless fullImage names another path.
core::Photo CellImageServer::photo(qint64 id, const QString& fullImage) const
{
    core::Photo photo;
    photo.id = id;
    photo.location = {55.75, 37.62};
    photo.title = QStringLiteral("Photo %1").arg(id);
    photo.yearFrom = 1900;
    photo.yearTo = 1910;
    photo.file = m_server.url(fullImage.isEmpty() ? QStringLiteral("/a/p%1.png").arg(id) : fullImage);
    photo.thumb = m_server.url(QStringLiteral("/h/p%1.png").arg(id));
    return photo;
}

} // namespace apptest
