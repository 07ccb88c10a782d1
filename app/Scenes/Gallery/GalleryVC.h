#pragma once

#include "app/Scenes/Gallery/GalleryCollectionItem.h"
#include "app/Scenes/Gallery/GalleryCollectionSection.h"
#include "app/Scenes/Gallery/GalleryViewModel.h"

#include "kit/CollectionViewDelegate.h"
#include "kit/DiffableDataSource.h"
#include "kit/ViewController.h"
#include "reactive/DisposeBag.h"
#include "reactive/Scheduler.h"

#include <chrono>
#include <memory>

namespace kit {
class ActivityIndicator;
class BlurView;
class Button;
class CollectionView;
class ImageView;
} // namespace kit

namespace app {

class GalleryCollectionViewLayout;

// The full-screen gallery: one page per photo with its description card, a strip of thumbnails
// near the bottom with a marker under the current one, a close button, an actions button and a
// spinner for a running save. It shows what its view model publishes and hands the user's choices
// back to it. Everything is set up in the constructor; main thread only; it owns its view model.
class GalleryVC final : public kit::ViewController, public kit::CollectionViewDelegate {
    Q_OBJECT
public:
    using DataSource = kit::DiffableDataSource<GalleryCollectionSection, GalleryCollectionItem>;

    // How long a snapshot waits before it is shown.
    static constexpr std::chrono::seconds kSnapshotDelay{1};
    // How long a toast stays.
    static constexpr double kToastSeconds = 3;

    // `mainScheduler` is where the snapshot, the toasts and the spinner are delivered; by default
    // the main queue.
    explicit GalleryVC(std::shared_ptr<GalleryViewModel> viewModel, rx::SchedulerPtr mainScheduler = {},
                       QObject* parent = nullptr);
    ~GalleryVC() override;

    GalleryViewModel& viewModel() const { return *m_viewModel; }

    kit::ActivityIndicator* activityIndicator() const { return m_activityIndicator; }
    kit::BlurView* closeView() const { return m_closeView; }
    kit::Button* closeButton() const { return m_closeButton; }
    kit::BlurView* actionsView() const { return m_actionsView; }
    kit::Button* actionsButton() const { return m_actionsButton; }
    kit::ImageView* currentPhotoThumb() const { return m_currentPhotoThumb; }
    GalleryCollectionViewLayout* layout() const { return m_layout; }
    kit::CollectionView* collectionView() const { return m_collectionView; }
    DataSource& dataSource() const { return *m_dataSource; }

    // The close button's action.
    void closeAction();
    // The actions button's action: the sheet of what can be done with the photo in view.
    void moreActions(QWidget* sender);

    bool shouldSelectItem(kit::CollectionView* view, const kit::IndexPath& path) override;
    void didSelectItem(kit::CollectionView* view, const kit::IndexPath& path) override;

    void viewWillTransitionToSize(const QSizeF& size, kit::TransitionCoordinator* coordinator) override;

private:
    void addSubviews();
    void configureViews();
    void bind();

    std::shared_ptr<GalleryViewModel> m_viewModel;
    rx::SchedulerPtr m_mainScheduler;
    rx::DisposeBag m_bag;
    // Read by callbacks that may outlive the screen on the main queue.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);

    kit::ActivityIndicator* m_activityIndicator = nullptr;
    kit::BlurView* m_closeView = nullptr;
    kit::Button* m_closeButton = nullptr;
    kit::BlurView* m_actionsView = nullptr;
    kit::Button* m_actionsButton = nullptr;
    kit::ImageView* m_currentPhotoThumb = nullptr;
    GalleryCollectionViewLayout* m_layout = nullptr;
    kit::CollectionView* m_collectionView = nullptr;
    std::unique_ptr<DataSource> m_dataSource;
};

} // namespace app
