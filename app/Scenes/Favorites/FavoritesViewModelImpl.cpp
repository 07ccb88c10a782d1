/*
 * Turns the favourites service's lists into grid snapshots and sends user intents to the router.
 * Each published list is reduced to distinct photo ids, in first-seen order, and placed into
 * section 0. Selecting a photo opens the gallery over that same distinct list, read fresh from the
 * service at the moment of selection.
 */
#include "app/Scenes/Favorites/FavoritesViewModelImpl.h"

#include <QSet>

#include <vector>

namespace app {

FavoritesViewModelImpl::FavoritesViewModelImpl(MainRouter router,
                                               std::shared_ptr<core::FavoritesProviderLayer> favoritesProcessor)
    : m_favoritesProcessor(std::move(favoritesProcessor))
    , m_router(std::move(router))
{
    // Only the subject is captured, so a list published while the view model goes away finds
    // nothing of it but the subject; the subscription ends with the bag.
    m_favoritesProcessor->listObserver().subscribe(
        [snapshot = m_snapshot](const QList<core::Photo>& list) mutable { snapshot.onNext(makeSnapshot(list)); },
        m_bag);
}

void FavoritesViewModelImpl::close() { m_router.trigger(route::Dismiss{}, true); }

void FavoritesViewModelImpl::select(const FavoritesCollectionItem& item)
{
    // The gallery gets the service's current list with its duplicates removed, so its order
    // matches the grid's.
    m_router.trigger(route::Gallery{item.photo, distinctPhotos(m_favoritesProcessor->list()), false}, true);
}

QList<core::Photo> FavoritesViewModelImpl::distinctPhotos(const QList<core::Photo>& list)
{
    QList<core::Photo> distinct;
    distinct.reserve(list.size());
    QSet<qint64> seen;
    seen.reserve(list.size());
    for (const core::Photo& photo : list) {
        // Only the first occurrence of an id is kept. Example: ids [3, 5, 3, 7] give [3, 5, 7].
        if (!seen.contains(photo.id)) {
            seen.insert(photo.id);
            distinct.append(photo);
        }
    }
    return distinct;
}

FavoritesSnapshot FavoritesViewModelImpl::makeSnapshot(const QList<core::Photo>& list)
{
    const QList<core::Photo> photos = distinctPhotos(list);
    std::vector<FavoritesCollectionItem> items;
    items.reserve(size_t(photos.size()));
    for (const core::Photo& photo : photos)
        items.push_back({photo});
    FavoritesSnapshot snapshot;
    // The single section 0 is always present, so an empty list still yields a valid snapshot with
    // no items.
    snapshot.appendSections({0});
    snapshot.appendItems(items, 0);
    return snapshot;
}

} // namespace app
