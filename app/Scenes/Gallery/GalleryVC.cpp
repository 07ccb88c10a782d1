/*
 * Builds and runs the full-screen gallery screen. The constructor adds the subviews, then
 * configures them and the diffable data source, then subscribes to the view model. Snapshots,
 * toasts, the spinner, the marker's visibility and scroll requests flow from the view model and
 * layout into the views. Button taps, thumbnail taps and the card's open action flow back to the
 * view model. Callbacks that may run after the screen is gone check a shared live flag or a
 * QPointer first.
 */
#include "app/Scenes/Gallery/GalleryVC.h"

#include "app/Scenes/Gallery/GalleryCollectionViewLayout.h"
#include "app/Scenes/Gallery/Subviews/GalleryDescriptionView.h"
#include "app/Scenes/Gallery/Subviews/GalleryPhotoCell.h"
#include "app/Scenes/Gallery/Subviews/GalleryPreviewCell.h"

#include "kit/ActionSheetController.h"
#include "kit/ActivityIndicator.h"
#include "kit/Anchors.h"
#include "kit/BlurView.h"
#include "kit/Button.h"
#include "kit/CollectionView.h"
#include "kit/Image.h"
#include "kit/ImageView.h"
#include "kit/TransitionCoordinator.h"
#include "reactive/MainScheduler.h"
#include "reactive/observeOn.h"
#include "ui/Colors.h"
#include "ui/Components/Alert.h"
#include "ui/ReuseIdentifier.h"

#include <QCoreApplication>

#include <cmath>

namespace app {

namespace {

// Layout measurements: the screen-edge margin, the gap below the safe top, the side of the square
// blur buttons, and the sizes of their symbols, of the marker and of the corner rounding.
constexpr qreal kMargin = 16;
constexpr qreal kSpacing = 8;
constexpr qreal kButtonSide = 36;
constexpr qreal kButtonSymbolSize = 16;
constexpr qreal kMarkerSymbolSize = 12;
constexpr qreal kCornerRadius = 8;

QString text(const char* english) { return QCoreApplication::translate("Yestermap", english); }

} // namespace

GalleryVC::GalleryVC(std::shared_ptr<GalleryViewModel> viewModel, rx::SchedulerPtr mainScheduler, QObject* parent)
    : kit::ViewController(parent)
    , m_viewModel(std::move(viewModel))
    , m_mainScheduler(mainScheduler ? std::move(mainScheduler) : rx::MainScheduler::instance())
{
    // Order matters: configureViews needs the views that addSubviews made, and bind needs the data
    // source that configureViews made.
    addSubviews();
    configureViews();
    bind();
}

GalleryVC::~GalleryVC()
{
    *m_alive = false;
    // Disposing the bag ends every subscription before the members they touch are destroyed.
    m_bag.dispose();
    // The collection view outlives this part of the screen (the view goes with the base class),
    // so it forgets its delegate and its data source now.
    m_collectionView->setDelegate(nullptr);
    m_dataSource.reset();
}

void GalleryVC::addSubviews()
{
    QWidget* root = view();
    // The layout reads the page count from the view model through a weak pointer, so the layout
    // never keeps the view model alive.
    m_layout = new GalleryCollectionViewLayout(std::weak_ptr<GalleryCollectionViewLayoutDataSource>(m_viewModel));
    m_collectionView = new kit::CollectionView(m_layout, root);
    // The collection view fills the whole root view; the buttons, spinner and marker are created
    // after it as siblings, so they lie over it.
    kit::place(m_collectionView).edges(root);

    m_actionsView = new kit::BlurView(kit::BlurStyle::regular, root);
    // Both blur buttons sit kSpacing below the safe top, kMargin in from the edge: actions at the
    // trailing edge, close at the leading edge.
    kit::place(m_actionsView).top(kit::safeTopOf(root), kSpacing).size({kButtonSide, kButtonSide})
        .trailing(kit::trailingOf(root), -kMargin);
    m_actionsButton = new kit::Button(m_actionsView->contentView());
    kit::place(m_actionsButton).edges(m_actionsView->contentView());

    m_closeView = new kit::BlurView(kit::BlurStyle::regular, root);
    kit::place(m_closeView).top(kit::safeTopOf(root), kSpacing).size({kButtonSide, kButtonSide})
        .leading(kit::leadingOf(root), kMargin);
    m_closeButton = new kit::Button(m_closeView->contentView());
    kit::place(m_closeButton).edges(m_closeView->contentView());

    m_activityIndicator = new kit::ActivityIndicator(kit::ActivityIndicator::Style::medium, root);
    kit::place(m_activityIndicator).centerX(kit::centerXOf(root)).centerY(kit::centerYOf(m_actionsButton));

    m_currentPhotoThumb = new kit::ImageView(
        kit::Image::systemSymbol(QStringLiteral("arrowtriangle.up.fill"), kMarkerSymbolSize), root);
    kit::place(m_currentPhotoThumb).centerX(kit::centerXOf(root)).bottom(kit::safeBottomOf(root));
}

void GalleryVC::configureViews()
{
    setModalPresentationStyle(kit::ModalPresentationStyle::fullScreen);
    if (auto* root = qobject_cast<kit::View*>(view()))
        root->setBackgroundColor(ui::Colors::nearBlack());

    m_collectionView->registerCell<GalleryPhotoCell>(ui::reuseIdentifier<GalleryPhotoCell>());
    m_collectionView->registerCell<GalleryPreviewCell>(ui::reuseIdentifier<GalleryPreviewCell>());
    const QString cardKind = GalleryCollectionViewLayout::descriptionKind();
    m_collectionView->registerSupplementaryView(cardKind, cardKind,
                                                [] { return new GalleryDescriptionView(); });
    m_collectionView->setDelegate(this);
    m_collectionView->setBackgroundColor(ui::Colors::nearBlack());
    m_collectionView->setPagingEnabled(true);

    // The providers may run after the screen is gone, so they reach it through a guarded pointer
    // that is null by then.
    const QPointer<GalleryVC> screen(this);
    m_dataSource = std::make_unique<DataSource>(
        m_collectionView,
        [screen](kit::CollectionView* view, const kit::IndexPath& path,
                 const GalleryCollectionItem& item) -> kit::CollectionViewCell* {
            // Thumbnails only need their photo; pages also get the shown-photo record and the
            // layout.
            if (item.isPreview()) {
                auto* cell = qobject_cast<GalleryPreviewCell*>(
                    view->dequeueReusableCell(ui::reuseIdentifier<GalleryPreviewCell>(), path));
                if (cell)
                    cell->setPhoto(item.photo);
                return cell;
            }
            auto* cell = qobject_cast<GalleryPhotoCell*>(
                view->dequeueReusableCell(ui::reuseIdentifier<GalleryPhotoCell>(), path));
            if (!cell)
                return nullptr;
            // Each page cell records into the view model's shared record; once the screen is gone
            // it gets null instead.
            cell->setGalleryProcessorLayer(screen ? screen->m_viewModel->galleryProcessor() : nullptr);
            cell->setPhoto(item.photo);
            cell->setGalleryLayout(screen ? screen->m_layout : nullptr);
            return cell;
        });
    DataSource* dataSource = m_dataSource.get();
    m_dataSource->setSupplementaryViewProvider(
        [dataSource, screen](kit::CollectionView* view, const QString& kind,
                             const kit::IndexPath& path) -> kit::CollectionReusableView* {
            kit::CollectionReusableView* reusable = view->dequeueReusableSupplementaryView(kind, kind, path);
            auto* card = qobject_cast<GalleryDescriptionView*>(reusable);
            // Only pages in section 0 get a filled description card; any other view is returned as
            // dequeued.
            if (!card || path.section != 0)
                return reusable;
            const std::optional<GalleryCollectionItem> item = dataSource->itemIdentifier(path);
            if (!item || item->isPreview())
                return reusable;
            card->setPhoto(item->photo);
            // Opening the photo on the map reaches the view model only while the screen still
            // exists.
            card->setToOpenPhoto([screen](const core::Photo& photo) {
                if (screen)
                    screen->m_viewModel->showOnMap(photo);
            });
            return reusable;
        });

    m_actionsButton->setImage(kit::Image::systemSymbol(QStringLiteral("ellipsis"), kButtonSymbolSize));
    m_actionsButton->setTintColor(Qt::white);
    connect(m_actionsButton, &kit::Button::touchUpInside, this, [this] { moreActions(m_actionsButton); });
    m_closeButton->setImage(kit::Image::systemSymbol(QStringLiteral("xmark"), kButtonSymbolSize));
    m_closeButton->setTintColor(Qt::white);
    connect(m_closeButton, &kit::Button::touchUpInside, this, &GalleryVC::closeAction);

    for (kit::BlurView* blurView : {m_closeView, m_actionsView}) {
        blurView->setClipsToBounds(true);
        blurView->setCornerRadius(kCornerRadius);
    }

    m_activityIndicator->setColor(Qt::white);
    m_activityIndicator->stopAnimating();
    m_currentPhotoThumb->setTintColor(ui::Colors::yellow());
}

void GalleryVC::bind()
{
    // A weak pointer to the flag: locking it succeeds only while the screen's member still exists.
    const std::weak_ptr<bool> alive = m_alive;
    // Callbacks run on the main thread only, where the screen is destroyed too, so a live flag
    // read there tells whether `this` still exists.
    auto guarded = [this, alive](auto body) {
        // Wraps a body that takes the screen and a value into a callback that skips the body once
        // the flag is gone.
        return [this, alive, body](const auto& value) {
            if (alive.lock())
                body(this, value);
        };
    };

    // Not moved with observeOn: each snapshot is instead scheduled on the main scheduler after
    // kSnapshotDelay, and applied only if the screen is still alive then.
    m_viewModel->snapshot().asObservable()
        .subscribe([this, alive, scheduler = m_mainScheduler](const GallerySnapshot& snapshot) {
            scheduler->scheduleAfter(kSnapshotDelay, [this, alive, snapshot] {
                if (alive.lock())
                    m_dataSource->apply(snapshot, true);
            });
        })
        .disposed(m_bag);

    (m_viewModel->error().asObservable() | rx::observeOn(m_mainScheduler))
        .subscribe(guarded([](GalleryVC* self, const QString& message) {
            // Errors and messages may arrive on any thread, hence the observeOn; each shows a
            // toast under the actions button for kToastSeconds.
            ui::Alert::showFailure(message, ui::Alert::Position::under(self->m_actionsButton), self->view(),
                                   std::nullopt, kToastSeconds);
        }))
        .disposed(m_bag);

    (m_viewModel->message().asObservable() | rx::observeOn(m_mainScheduler))
        .subscribe(guarded([](GalleryVC* self, const QString& message) {
            ui::Alert::showSuccess(message, ui::Alert::Position::under(self->m_actionsButton), self->view(),
                                   std::nullopt, kToastSeconds);
        }))
        .disposed(m_bag);

    (m_viewModel->isLoading().asObservable() | rx::observeOn(m_mainScheduler))
        .subscribe(guarded([](GalleryVC* self, bool loading) {
            if (loading)
                self->m_activityIndicator->startAnimating();
            else
                self->m_activityIndicator->stopAnimating();
        }))
        .disposed(m_bag);

    m_layout->state().asObservable()
        .subscribe(guarded([](GalleryVC* self, GalleryCollectionViewLayout::DisplayState state) {
            self->m_currentPhotoThumb->setHidden(state == GalleryCollectionViewLayout::DisplayState::hidden);
        }))
        .disposed(m_bag);

    // scrollTo emits on the main thread, so it is used directly; the scroll is animated and
    // centres the page.
    m_viewModel->scrollTo().asObservable()
        .subscribe(guarded([](GalleryVC* self, const kit::IndexPath& path) {
            self->m_collectionView->scrollToItem(path, kit::ScrollPosition::centeredHorizontally, true);
        }))
        .disposed(m_bag);
}

void GalleryVC::closeAction() { m_viewModel->close(); }

void GalleryVC::moreActions(QWidget* sender)
{
    // The first visible page cell is taken as the photo in view; thumbnail cells are skipped.
    GalleryPhotoCell* page = nullptr;
    for (kit::CollectionViewCell* cell : m_collectionView->visibleCells()) {
        if ((page = qobject_cast<GalleryPhotoCell*>(cell)))
            break;
    }
    // With no visible page, no index path or no page item, no sheet is shown.
    if (!page)
        return;
    const std::optional<kit::IndexPath> path = m_collectionView->indexPathForCell(page);
    if (!path)
        return;
    const std::optional<GalleryCollectionItem> item = m_dataSource->itemIdentifier(*path);
    if (!item || item->isPreview())
        return;
    const core::Photo photo = item->photo;

    const QPointer<GalleryVC> screen(this);
    auto* sheet = new kit::ActionSheetController(text("Choose additional action"));
    // The favourite state is read once, when the sheet opens, to pick which favourite action it
    // offers.
    if (m_viewModel->isPhotoFavorite(photo)) {
        sheet->addAction({text("Remove from favorites"), kit::AlertAction::Style::normal, [screen, photo] {
                              if (screen)
                                  screen->m_viewModel->removeFromFavorites(photo);
                          }});
    } else {
        sheet->addAction({text("Add to favorites"), kit::AlertAction::Style::normal, [screen, photo] {
                              if (screen)
                                  screen->m_viewModel->addToFavorites(photo);
                          }});
    }
    sheet->addAction({text("Save"), kit::AlertAction::Style::normal, [screen, photo] {
                          if (screen)
                              screen->m_viewModel->saveToLibrary(photo);
                      }});
    sheet->addAction({text("Cancel"), kit::AlertAction::Style::cancel, {}});
    sheet->setSourceView(sender);
    present(sheet, true);
}

// Only thumbnails are selectable; pages in section 0 are not.
bool GalleryVC::shouldSelectItem(kit::CollectionView*, const kit::IndexPath& path) { return path.section != 0; }

void GalleryVC::didSelectItem(kit::CollectionView* view, const kit::IndexPath& path)
{
    // Page k and the k-th thumbnail across the thumbnail sections show the same photo.
    int page = path.item;
    // Adds the item counts of the thumbnail sections before the tapped one. Example: newPhotos
    // holds 3 and shown holds 2, so item 1 of section 2 gives 1 + 3 = page 4; in section 1, item k
    // is page k.
    for (int section = 1; section < path.section; ++section)
        page += view->numberOfItems(section);
    view->scrollToItem({0, page}, kit::ScrollPosition::centeredHorizontally, true);
}

void GalleryVC::viewWillTransitionToSize(const QSizeF& size, kit::TransitionCoordinator* coordinator)
{
    kit::ViewController::viewWillTransitionToSize(size, coordinator);
    // The width is read before the transition, so the page is found from the old geometry.
    // Rounding picks the page whose centre is nearest: width 400 and offset 1000 give floor(1200 /
    // 400) = page 3, and offset 750 gives floor(950 / 400) = page 2.
    const qreal width = m_collectionView->width();
    // Without a width there is no page to keep; the offset stays as it is.
    const std::optional<int> page = width > 0
        ? std::optional<int>(int(std::floor((m_collectionView->contentOffset().x() + width * 0.5) / width)))
        : std::nullopt;
    const QPointer<GalleryVC> screen(this);
    // Laying out again for the new size moves the pages, so the remembered page is scrolled back
    // into place without animation.
    auto keepPage = [screen, page] {
        if (!screen)
            return;
        screen->m_layout->invalidateLayout();
        screen->m_collectionView->invalidateLayout();
        if (page)
            screen->m_collectionView->scrollToItem({0, *page}, kit::ScrollPosition::centeredHorizontally, false);
    };
    // With a coordinator the correction runs with the size change's animation; without one it runs
    // at once.
    if (coordinator)
        coordinator->animateAlongside(keepPage);
    else
        keepPage();
}

} // namespace app
