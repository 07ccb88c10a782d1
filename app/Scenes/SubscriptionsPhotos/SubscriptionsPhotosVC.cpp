/*
 * Shows a subscription's photos as a grid. The constructor lays out the collection view, sets
 * colours and the title, registers the cell, and builds the diffable data source. It then binds
 * the view model's snapshot stream, moving delivery to the main scheduler before each apply. The
 * controller is also the collection view's delegate: a selection is passed to the view model, and
 * every item is a square sized by the favourites grid's rule. The destructor disposes the bindings
 * and detaches the delegate.
 */
#include "app/Scenes/SubscriptionsPhotos/SubscriptionsPhotosVC.h"

#include "app/Scenes/Favorites/FavoritesPhotoCell.h"

#include "ui/Colors.h"
#include "kit/Anchors.h"
#include "kit/CollectionView.h"
#include "kit/CollectionViewFlowLayout.h"
#include "kit/View.h"
#include "navigation/BarButtonItem.h"
#include "navigation/NavigationItem.h"
#include "reactive/MainScheduler.h"
#include "reactive/observeOn.h"

#include <QPointer>

namespace app {

SubscriptionsPhotosVC::SubscriptionsPhotosVC(std::shared_ptr<SubscriptionsPhotosViewModel> viewModel, QObject* parent)
    : kit::ViewController(parent)
    , m_layout(new kit::CollectionViewFlowLayout())
    , m_viewModel(std::move(viewModel))
{
    // Keep this order. layoutViews creates m_collectionView, configureViews uses it and creates
    // m_dataSource, and bind applies snapshots to m_dataSource.
    layoutViews();
    configureViews();
    bind();
}

SubscriptionsPhotosVC::~SubscriptionsPhotosVC()
{
    // Disposing first stops snapshot deliveries. Clearing the delegate stops the collection view
    // from calling back into this object while it is destroyed.
    m_bag.dispose();
    m_collectionView->setDelegate(nullptr);
}

void SubscriptionsPhotosVC::layoutViews()
{
    // A left bar button on this screen is white, on whatever bar: the one it has now and any set later.
    nav::NavigationItem* item = nav::navigationItem(this);
    // Tints whichever left button the item holds when it runs. If there is no left button, it does
    // nothing.
    const auto whiten = [item] {
        if (nav::BarButtonItem* left = item->leftBarButtonItem())
            left->setTintColor(Qt::white);
    };
    whiten();
    // Re-tints whenever the navigation item changes, which covers buttons set later. Using this as
    // the context ends the connection when the controller is destroyed.
    connect(item, &nav::NavigationItem::changed, this, whiten);

    QWidget* root = view();
    m_collectionView = new kit::CollectionView(m_layout, root);
    kit::place(m_collectionView).edges(root);
}

void SubscriptionsPhotosVC::configureViews()
{
    static_cast<kit::View*>(view())->setBackgroundColor(ui::Colors::nearBlack());
    m_collectionView->setBackgroundColor(ui::Colors::nearBlack());

    // Stored titles (addresses, dates) are shown as they are, untranslated.
    nav::navigationItem(this)->setTitle(m_viewModel->title());

    m_collectionView->registerCell<FavoritesPhotoCell>(FavoritesPhotoCell::reuseIdentifier());
    m_collectionView->setDelegate(this);
    m_collectionView->setContentInset({});
    // The provider dequeues the cell registered above and fills it with the item's photo. It
    // returns the cell unchanged if the dequeue gave null.
    m_dataSource = std::make_unique<DataSource>(
        m_collectionView, [](kit::CollectionView* view, const kit::IndexPath& path, const SubscriptionsPhotosItem& item) {
            auto* cell = static_cast<FavoritesPhotoCell*>(
                view->dequeueReusableCell(FavoritesPhotoCell::reuseIdentifier(), path));
            if (cell)
                cell->setPhoto(item.photo);
            return cell;
        });
}

void SubscriptionsPhotosVC::bind()
{
    // The QPointer lets a queued delivery skip the apply once the controller is gone. Each
    // snapshot is applied with animation.
    const QPointer<SubscriptionsPhotosVC> self(this);
    (m_viewModel->snapshot().asObservable() | rx::observeOn(rx::MainScheduler::instance()))
        .subscribe(
            [self](const SubscriptionsPhotosSnapshot& snapshot) {
                if (self)
                    self->m_dataSource->apply(snapshot, true);
            },
            m_bag);
}

void SubscriptionsPhotosVC::didSelectItem(kit::CollectionView*, const kit::IndexPath& path)
{
    // Nothing happens for a path with no item in the current snapshot.
    if (const std::optional<SubscriptionsPhotosItem> item = m_dataSource->itemIdentifier(path))
        m_viewModel->select(*item);
}

std::optional<QSizeF> SubscriptionsPhotosVC::sizeForItem(kit::CollectionView* view, kit::CollectionViewLayout*,
                                                         const kit::IndexPath&)
{
    // Every item is the same square. Its side comes from the view's width split into kColumns (3).
    const qreal side = FavoritesVC::itemSide(view->width(), kColumns);
    return QSizeF(side, side);
}

std::optional<QMarginsF> SubscriptionsPhotosVC::insetForSection(kit::CollectionView*, kit::CollectionViewLayout*, int)
{
    // With a bottom inset of 0, consecutive deliveries are separated by the next section's top
    // inset alone.
    return QMarginsF(kInset, kInset, kInset, 0);
}

std::optional<qreal> SubscriptionsPhotosVC::minimumLineSpacing(kit::CollectionView*, kit::CollectionViewLayout*, int)
{
    return kSpacing;
}

std::optional<qreal> SubscriptionsPhotosVC::minimumInteritemSpacing(kit::CollectionView*, kit::CollectionViewLayout*,
                                                                    int)
{
    return kSpacing;
}

} // namespace app
