#pragma once

#include "app/MainRoute.h"
#include "app/Scenes/Favorites/FavoritesViewModel.h"

#include "core/FavoritesProviderLayer.h"
#include "reactive/DisposeBag.h"

#include <QList>

#include <memory>

namespace app {

// The logic behind the favourites screen: every favourites list the service publishes becomes a
// snapshot of the grid, on the thread the service publishes on. A photo stored more than once is
// one photo: it shows once, where it was first added, in the grid and in the gallery opened from
// it (removing it there removes every stored copy).
class FavoritesViewModelImpl final : public FavoritesViewModel {
public:
    FavoritesViewModelImpl(MainRouter router, std::shared_ptr<core::FavoritesProviderLayer> favoritesProcessor);

    // Input
    void close() override;
    void select(const FavoritesCollectionItem& item) override;

    // Output
    rx::PublishSubject<QString> error() const override { return m_error; }
    rx::BehaviorSubject<FavoritesSnapshot> snapshot() const override { return m_snapshot; }

    const MainRouter& router() const { return m_router; }
    const std::shared_ptr<core::FavoritesProviderLayer>& favoritesProcessor() const { return m_favoritesProcessor; }

    // `list` without its later repeats of a photo id, in order.
    static QList<core::Photo> distinctPhotos(const QList<core::Photo>& list);
    // Section 0 holding one item per distinct photo of `list`, in order.
    static FavoritesSnapshot makeSnapshot(const QList<core::Photo>& list);

private:
    rx::DisposeBag m_bag;
    std::shared_ptr<core::FavoritesProviderLayer> m_favoritesProcessor;
    MainRouter m_router;
    rx::PublishSubject<QString> m_error;
    rx::BehaviorSubject<FavoritesSnapshot> m_snapshot{FavoritesSnapshot()};
};

} // namespace app
