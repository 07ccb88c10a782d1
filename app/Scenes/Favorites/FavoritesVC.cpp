/*
 * Builds the favourites grid and keeps it in step with its view model. The constructor creates the
 * collection view, then configures it and installs a diffable data source that fills cells with
 * photos. It then subscribes to the model's snapshots, which are delivered on the main scheduler.
 * The flow-layout delegate methods size the square items from the view's width and the window's
 * idiom. Selection and the close button go back to the view model.
 */
#include "app/Scenes/Favorites/FavoritesVC.h"

#include "app/Scenes/Favorites/FavoritesPhotoCell.h"

#include "ui/Colors.h"
#include "kit/Anchors.h"
#include "kit/CollectionView.h"
#include "kit/CollectionViewFlowLayout.h"
#include "kit/DeviceProfile.h"
#include "kit/Image.h"
#include "kit/View.h"
#include "kit/Window.h"
#include "navigation/BarButtonItem.h"
#include "navigation/NavigationItem.h"
#include "reactive/MainScheduler.h"
#include "reactive/observeOn.h"

#include <QCoreApplication>
#include <QPointer>

namespace app {

namespace {

constexpr qreal kCloseSymbolSize = 16;

} // namespace

FavoritesVC::FavoritesVC(std::shared_ptr<FavoritesViewModel> viewModel, QObject* parent)
    : kit::ViewController(parent)
    , m_viewModel(std::move(viewModel))
{
    // The order matters: configureViews needs the collection view made here, and bind needs the
    // data source made in configureViews.
    layoutViews();
    configureViews();
    bind();
}

FavoritesVC::~FavoritesVC()
{
    // The bag is disposed first, so no snapshot can reach the data source while the screen is
    // being torn down.
    m_bag.dispose();
    // The collection view may already be gone, which is why a QPointer is used. If it survives, it
    // must stop calling back into this object.
    if (m_collectionView)
        m_collectionView->setDelegate(nullptr);
}

void FavoritesVC::layoutViews()
{
    QWidget* root = view();
    m_layout = new kit::CollectionViewFlowLayout();
    m_collectionView = new kit::CollectionView(m_layout, root);
    kit::place(m_collectionView).edges(root);
}

void FavoritesVC::configureViews()
{
    static_cast<kit::View*>(view())->setBackgroundColor(ui::Colors::nearBlack());
    m_collectionView->setBackgroundColor(ui::Colors::nearBlack());

    nav::NavigationItem* navigationItem = nav::navigationItem(this);
    navigationItem->setTitle(QCoreApplication::translate("Yestermap", "Favorites"));

    m_collectionView->registerCell<FavoritesPhotoCell>(FavoritesPhotoCell::reuseIdentifier());
    m_collectionView->setDelegate(this);
    m_dataSource = std::make_unique<DataSource>(
        m_collectionView,
        [](kit::CollectionView* view, const kit::IndexPath& path, const FavoritesCollectionItem& item) {
            // dequeueReusableCell may give nothing; that null is handed back unchanged.
            auto* cell = static_cast<FavoritesPhotoCell*>(
                view->dequeueReusableCell(FavoritesPhotoCell::reuseIdentifier(), path));
            if (cell)
                cell->setPhoto(item.photo);
            return cell;
        });

    const std::optional<kit::Image> symbol = kit::Image::systemSymbol(QStringLiteral("xmark"), kCloseSymbolSize);
    // If the symbol is unavailable, an empty image still gives a working close button.
    m_closeButton = new nav::BarButtonItem(symbol ? symbol->withTintColor(Qt::white) : kit::Image());
    connect(m_closeButton, &nav::BarButtonItem::triggered, this, &FavoritesVC::closeAction);
    navigationItem->setRightBarButtonItems({m_closeButton});
}

void FavoritesVC::bind()
{
    // Snapshots are delivered later on the main scheduler, so the callback checks that the screen
    // still exists before applying one.
    const QPointer<FavoritesVC> self(this);
    (m_viewModel->snapshot().asObservable() | rx::observeOn(rx::MainScheduler::instance()))
        .subscribe(
            [self](const FavoritesSnapshot& snapshot) {
                if (self)
                    self->m_dataSource->apply(snapshot, true);
            },
            m_bag);
}

qreal FavoritesVC::itemSide(qreal width, int columns)
{
    // Example: width 390 with 3 columns gives (390 − 32 − 32) / 3 ≈ 108.7. Width 1000 with 6
    // columns gives (1000 − 80 − 32) / 6 = 148.
    return (width - kSpacing * (columns - 1) - 2 * kInset) / columns;
}

int FavoritesVC::columns() const
{
    const auto* window = qobject_cast<const kit::Window*>(m_collectionView->window());
    // Before the view is in a window, the device profile decides the idiom.
    const kit::Idiom idiom = window ? window->idiom() : kit::DeviceProfile::current().idiom;
    return idiom == kit::Idiom::phone ? kPhoneColumns : kOtherColumns;
}

void FavoritesVC::closeAction() { m_viewModel->close(); }

void FavoritesVC::didSelectItem(kit::CollectionView*, const kit::IndexPath& path)
{
    // A path with no item in the current snapshot selects nothing.
    if (const std::optional<FavoritesCollectionItem> item = m_dataSource->itemIdentifier(path))
        m_viewModel->select(*item);
}

std::optional<QSizeF> FavoritesVC::sizeForItem(kit::CollectionView* view, kit::CollectionViewLayout*,
                                               const kit::IndexPath&)
{
    // Recomputed on every query, so a width change or a move between windows resizes the items.
    const qreal side = itemSide(view->width(), columns());
    return QSizeF(side, side);
}

std::optional<QMarginsF> FavoritesVC::insetForSection(kit::CollectionView*, kit::CollectionViewLayout*, int)
{
    // No bottom inset, so the last row runs to the grid's end.
    return QMarginsF(kInset, kInset, kInset, 0);
}

std::optional<qreal> FavoritesVC::minimumLineSpacing(kit::CollectionView*, kit::CollectionViewLayout*, int)
{
    return kSpacing;
}

std::optional<qreal> FavoritesVC::minimumInteritemSpacing(kit::CollectionView*, kit::CollectionViewLayout*, int)
{
    return kSpacing;
}

} // namespace app
