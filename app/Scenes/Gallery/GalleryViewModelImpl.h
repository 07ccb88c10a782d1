#pragma once

#include "app/MainRoute.h"
#include "app/PhotoLocationDelegate.h"
#include "app/Scenes/Gallery/GalleryViewModel.h"

#include "core/FavoritesProviderLayer.h"
#include "core/LibraryProcessorLayer.h"

#include <optional>

namespace app {

// The logic behind the gallery.
// - The snapshot is built once, when the view model is made, and never changes: with sorting, the
//   opening photo and the photos not shown before come first, then those shown before; without,
//   the opening photo and then the list. Each photo id appears once as a page and once as a
//   thumbnail, at its first occurrence, and page k shows the photo of the k-th thumbnail.
// - Service completions hold the view model weakly: one that arrives after it is gone is dropped.
//   The photo library may answer on any thread; the outputs are published from there.
// - Made and called on the main thread.
class GalleryViewModelImpl final : public GalleryViewModel,
                                   public PhotoLocationDelegate,
                                   public std::enable_shared_from_this<GalleryViewModelImpl> {
    struct Token {};

public:
    static std::shared_ptr<GalleryViewModelImpl> create(MainRouter router,
                                                        std::shared_ptr<GalleryProcessorLayer> galleryProcessor,
                                                        std::shared_ptr<core::FavoritesProviderLayer> favoritesProvider,
                                                        std::shared_ptr<core::LibraryProcessorLayer> libraryProcessor,
                                                        core::Photo initialPhoto, QList<core::Photo> list,
                                                        bool shouldSortByShown);

    GalleryViewModelImpl(Token, MainRouter router, std::shared_ptr<GalleryProcessorLayer> galleryProcessor,
                         std::shared_ptr<core::FavoritesProviderLayer> favoritesProvider,
                         std::shared_ptr<core::LibraryProcessorLayer> libraryProcessor, core::Photo initialPhoto,
                         QList<core::Photo> list, bool shouldSortByShown);

    // Input
    bool isPhotoFavorite(const core::Photo& photo) const override;
    void addToFavorites(const core::Photo& photo) override;
    void removeFromFavorites(const core::Photo& photo) override;
    void saveToLibrary(const core::Photo& photo) override;
    void showOnMap(const core::Photo& photo) override;
    void close() override;

    // Output
    rx::PublishSubject<QString> error() const override { return m_error; }
    rx::PublishSubject<QString> message() const override { return m_message; }
    rx::BehaviorSubject<GallerySnapshot> snapshot() const override { return m_snapshotSubject; }
    rx::BehaviorSubject<bool> isLoading() const override { return m_isLoading; }
    rx::PublishSubject<kit::IndexPath> scrollTo() const override { return m_scrollTo; }
    std::shared_ptr<GalleryProcessorLayer> galleryProcessor() const override { return m_galleryProcessor; }

    // Layout data source
    const GallerySnapshot* currentSnapshot() const override { return m_snapshot ? &*m_snapshot : nullptr; }

    // Photo-location sheet: scrolls to the page of the picked photo, if it has one.
    void didSelectPhoto(const core::Photo& photo) override;

private:
    // Publishes a favourites outcome: the failure's text, or `success`.
    base::Completion<void> favoritesCompletion(const char* success);
    GallerySnapshot makeSnapshot() const;

    std::shared_ptr<core::FavoritesProviderLayer> m_favoritesProvider;
    std::shared_ptr<core::LibraryProcessorLayer> m_libraryProcessor;
    bool m_shouldSortByShown = false;
    core::Photo m_initialPhoto;
    QList<core::Photo> m_list;
    std::optional<GallerySnapshot> m_snapshot;
    MainRouter m_router;
    std::shared_ptr<GalleryProcessorLayer> m_galleryProcessor;
    rx::PublishSubject<QString> m_error;
    rx::PublishSubject<QString> m_message;
    rx::BehaviorSubject<GallerySnapshot> m_snapshotSubject{GallerySnapshot()};
    rx::BehaviorSubject<bool> m_isLoading{false};
    rx::PublishSubject<kit::IndexPath> m_scrollTo;
};

} // namespace app
