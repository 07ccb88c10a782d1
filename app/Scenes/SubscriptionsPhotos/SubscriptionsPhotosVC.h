#pragma once

#include "app/Scenes/Favorites/FavoritesVC.h"
#include "app/Scenes/SubscriptionsPhotos/SubscriptionsPhotosViewModel.h"

#include "kit/CollectionViewDelegateFlowLayout.h"
#include "kit/DiffableDataSource.h"
#include "kit/ViewController.h"
#include "reactive/DisposeBag.h"

#include <memory>

namespace kit {
class CollectionView;
class CollectionViewFlowLayout;
} // namespace kit

namespace app {

// The new photos of one subscription: a grid of square previews in three columns on every device,
// one section per delivery (each starting on a new row, with no header), under the subscription's
// title as a large title. Tapping a preview opens the gallery on that photo. A left bar button
// set on its navigation item is tinted white. Main thread only; it
// owns its view model.
class SubscriptionsPhotosVC final : public kit::ViewController, public kit::CollectionViewDelegateFlowLayout {
    Q_OBJECT
public:
    using DataSource = kit::DiffableDataSource<QDateTime, SubscriptionsPhotosItem, DeliveryTimeHash>;

    // The favourites grid's spacing and insets (between items and rows, and around each delivery
    // at the top, left and right), in three columns on every device.
    static constexpr qreal kSpacing = FavoritesVC::kSpacing;
    static constexpr qreal kInset = FavoritesVC::kInset;
    static constexpr int kColumns = 3;

    explicit SubscriptionsPhotosVC(std::shared_ptr<SubscriptionsPhotosViewModel> viewModel, QObject* parent = nullptr);
    ~SubscriptionsPhotosVC() override;

    SubscriptionsPhotosViewModel& viewModel() const { return *m_viewModel; }
    kit::CollectionViewFlowLayout* layout() const { return m_layout; }
    kit::CollectionView* collectionView() const { return m_collectionView; }
    DataSource& dataSource() const { return *m_dataSource; }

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

    kit::CollectionViewFlowLayout* m_layout = nullptr;
    kit::CollectionView* m_collectionView = nullptr;
    std::unique_ptr<DataSource> m_dataSource;
    rx::DisposeBag m_bag;
    std::shared_ptr<SubscriptionsPhotosViewModel> m_viewModel;
};

} // namespace app
