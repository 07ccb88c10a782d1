#pragma once

#include "app/Scenes/Favorites/FavoritesCollectionItem.h"
#include "app/Scenes/Favorites/FavoritesViewModel.h"

#include "kit/CollectionViewDelegateFlowLayout.h"
#include "kit/DiffableDataSource.h"
#include "kit/ViewController.h"
#include "reactive/DisposeBag.h"

#include <QPointer>

#include <memory>

namespace kit {
class CollectionView;
class CollectionViewFlowLayout;
} // namespace kit

namespace nav {
class BarButtonItem;
}

namespace app {

// The favourites screen: a grid of square previews of the favourite photos, in the order they were
// added, under a large "Favorites" title with a close button. Tapping a preview opens the gallery
// on that photo. The grid follows the view model's snapshots with animated changes. Main thread
// only; it owns its view model.
class FavoritesVC final : public kit::ViewController, public kit::CollectionViewDelegateFlowLayout {
    Q_OBJECT
public:
    using DataSource = kit::DiffableDataSource<int, FavoritesCollectionItem>;

    // Between items and between rows, and around the grid (top, left and right).
    static constexpr qreal kSpacing = 16;
    static constexpr qreal kInset = 16;
    static constexpr int kPhoneColumns = 3;
    static constexpr int kOtherColumns = 6;

    explicit FavoritesVC(std::shared_ptr<FavoritesViewModel> viewModel, QObject* parent = nullptr);
    ~FavoritesVC() override;

    FavoritesViewModel& viewModel() const { return *m_viewModel; }
    nav::BarButtonItem* closeButton() const { return m_closeButton; }
    kit::CollectionViewFlowLayout* layout() const { return m_layout; }
    kit::CollectionView* collectionView() const { return m_collectionView; }
    DataSource& dataSource() const { return *m_dataSource; }

    // The side of the square items of a grid `width` points wide with `columns` columns.
    static qreal itemSide(qreal width, int columns);
    // 3 when the grid is shown on a phone, 6 otherwise.
    int columns() const;

    void closeAction();

    // Collection view delegate
    void didSelectItem(kit::CollectionView* view, const kit::IndexPath& path) override;
    std::optional<QSizeF> sizeForItem(kit::CollectionView* view, kit::CollectionViewLayout* layout,
                                      const kit::IndexPath& path) override;
    std::optional<QMarginsF> insetForSection(kit::CollectionView* view, kit::CollectionViewLayout* layout,
                                             int section) override;
    std::optional<qreal> minimumLineSpacing(kit::CollectionView* view, kit::CollectionViewLayout* layout,
                                            int section) override;
    std::optional<qreal> minimumInteritemSpacing(kit::CollectionView* view, kit::CollectionViewLayout* layout,
                                                 int section) override;

private:
    void layoutViews();
    void configureViews();
    void bind();

    rx::DisposeBag m_bag;
    nav::BarButtonItem* m_closeButton = nullptr;
    kit::CollectionViewFlowLayout* m_layout = nullptr;
    // The view goes first when a navigation controller that holds this screen is destroyed.
    QPointer<kit::CollectionView> m_collectionView;
    std::unique_ptr<DataSource> m_dataSource;
    std::shared_ptr<FavoritesViewModel> m_viewModel;
};

} // namespace app
