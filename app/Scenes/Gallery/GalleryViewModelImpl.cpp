/*
 * Builds the gallery's fixed snapshot and carries out the screen's requests. The constructor takes
 * a private Token type, steering construction through create, so the object lives in a shared
 * pointer: completions can hold it weakly and showOnMap can pass it on. The snapshot is built once
 * in the constructor, kept for the layout and didSelectPhoto, and published. Favourites and saves
 * go to their services, whose completions publish messages, errors and the loading state.
 */
#include "app/Scenes/Gallery/GalleryViewModelImpl.h"

#include <QCoreApplication>
#include <QSet>

#include <vector>

namespace app {

namespace {

// The photos of `list` without `excluded` and without repeats, the first occurrence kept.
QList<core::Photo> withoutRepeats(const QList<core::Photo>& list, qint64 excluded)
{
    // Seeding the set with `excluded` drops it like a repeat. Example: excluded 7 and ids [3, 7,
    // 3, 5] give [3, 5].
    QSet<qint64> kept{excluded};
    QList<core::Photo> result;
    for (const core::Photo& photo : list) {
        if (kept.contains(photo.id))
            continue;
        kept.insert(photo.id);
        result.append(photo);
    }
    return result;
}

// Each photo as a page or as a thumbnail.
std::vector<GalleryCollectionItem> items(const QList<core::Photo>& photos,
                                         GalleryCollectionItem (*role)(core::Photo))
{
    std::vector<GalleryCollectionItem> result;
    result.reserve(size_t(photos.size()));
    // `role` is a factory such as GalleryCollectionItem::page or GalleryCollectionItem::preview.
    for (const core::Photo& photo : photos)
        result.push_back(role(photo));
    return result;
}

} // namespace

std::shared_ptr<GalleryViewModelImpl> GalleryViewModelImpl::create(
    MainRouter router, std::shared_ptr<GalleryProcessorLayer> galleryProcessor,
    std::shared_ptr<core::FavoritesProviderLayer> favoritesProvider,
    std::shared_ptr<core::LibraryProcessorLayer> libraryProcessor, core::Photo initialPhoto, QList<core::Photo> list,
    bool shouldSortByShown)
{
    return std::make_shared<GalleryViewModelImpl>(Token{}, std::move(router), std::move(galleryProcessor),
                                                  std::move(favoritesProvider), std::move(libraryProcessor),
                                                  std::move(initialPhoto), std::move(list), shouldSortByShown);
}

GalleryViewModelImpl::GalleryViewModelImpl(Token, MainRouter router, std::shared_ptr<GalleryProcessorLayer> galleryProcessor,
                                           std::shared_ptr<core::FavoritesProviderLayer> favoritesProvider,
                                           std::shared_ptr<core::LibraryProcessorLayer> libraryProcessor,
                                           core::Photo initialPhoto, QList<core::Photo> list, bool shouldSortByShown)
    : m_favoritesProvider(std::move(favoritesProvider))
    , m_libraryProcessor(std::move(libraryProcessor))
    , m_shouldSortByShown(shouldSortByShown)
    , m_initialPhoto(std::move(initialPhoto))
    , m_list(std::move(list))
    , m_router(std::move(router))
    , m_galleryProcessor(std::move(galleryProcessor))
{
    m_snapshot = makeSnapshot();
    // Replaces the subject's empty starting value before any subscriber can exist.
    m_snapshotSubject.onNext(*m_snapshot);
}

GallerySnapshot GalleryViewModelImpl::makeSnapshot() const
{
    GallerySnapshot snapshot;
    snapshot.appendSections({GalleryCollectionSection::photo});
    const qint64 initialId = m_initialPhoto.id;

    if (!m_shouldSortByShown) {
        QList<core::Photo> photos = withoutRepeats(m_list, initialId);
        // The opening photo goes first, once, even if the list lacks it.
        photos.prepend(m_initialPhoto);
        snapshot.appendItems(items(photos, GalleryCollectionItem::page), GalleryCollectionSection::photo);
        snapshot.appendSections({GalleryCollectionSection::newPhotos});
        // Pages and thumbnails come from the same list, so page k and thumbnail k show the same
        // photo.
        snapshot.appendItems(items(photos, GalleryCollectionItem::preview), GalleryCollectionSection::newPhotos);
        return snapshot;
    }

    // The record is read once here; photos shown later in this gallery do not move.
    auto [fresh, shown] = m_galleryProcessor->split(m_list);
    const auto isInitial = [initialId](const core::Photo& photo) { return photo.id == initialId; };
    fresh.removeIf(isInitial);
    shown.removeIf(isInitial);
    // The opening photo leads the fresh group even if it was shown before. Example: shown {5},
    // list [3, 5, 7, 3], opening 7. Split gives [3, 7] and [5], so the pages are 7, 3, 5, with
    // thumbnails 7, 3 in newPhotos and 5 in shown.
    fresh.prepend(m_initialPhoto);

    snapshot.appendItems(items(fresh, GalleryCollectionItem::page), GalleryCollectionSection::photo);
    snapshot.appendItems(items(shown, GalleryCollectionItem::page), GalleryCollectionSection::photo);
    snapshot.appendSections({GalleryCollectionSection::newPhotos});
    snapshot.appendItems(items(fresh, GalleryCollectionItem::preview), GalleryCollectionSection::newPhotos);
    // The shown section exists only when it has items; newPhotos always holds at least the opening
    // photo.
    if (!shown.isEmpty()) {
        snapshot.appendSections({GalleryCollectionSection::shown});
        snapshot.appendItems(items(shown, GalleryCollectionItem::preview), GalleryCollectionSection::shown);
    }
    return snapshot;
}

bool GalleryViewModelImpl::isPhotoFavorite(const core::Photo& photo) const
{
    return m_favoritesProvider->isFavorite(photo.id);
}

base::Completion<void> GalleryViewModelImpl::favoritesCompletion(const char* success)
{
    // `success` is an untranslated literal marked for extraction and translated when the result
    // arrives.
    return [weakSelf = weak_from_this(), success](base::Result<void> result) {
        auto self = weakSelf.lock();
        if (!self)
            return;
        if (result)
            self->m_message.onNext(QCoreApplication::translate("Yestermap", success));
        else
            self->m_error.onNext(result.error().localizedDescription());
    };
}

void GalleryViewModelImpl::addToFavorites(const core::Photo& photo)
{
    m_favoritesProvider->addFavorite(
        photo, favoritesCompletion(QT_TRANSLATE_NOOP("Yestermap", "The photo has been successfully added to favorites")));
}

void GalleryViewModelImpl::removeFromFavorites(const core::Photo& photo)
{
    m_favoritesProvider->removeFavorite(
        photo,
        favoritesCompletion(QT_TRANSLATE_NOOP("Yestermap", "The photo has been successfully removed from favorites")));
}

void GalleryViewModelImpl::saveToLibrary(const core::Photo& photo)
{
    // Raised before the request and lowered first thing in its completion, before the outcome is
    // published.
    m_isLoading.onNext(true);
    m_libraryProcessor->savePhoto(photo, [weakSelf = weak_from_this()](base::Result<void> result) {
        auto self = weakSelf.lock();
        if (!self)
            return;
        self->m_isLoading.onNext(false);
        if (result)
            self->m_message.onNext(QCoreApplication::translate("Yestermap", "The photo has been successfully saved"));
        else
            self->m_error.onNext(result.error().localizedDescription());
    });
}

void GalleryViewModelImpl::showOnMap(const core::Photo& photo)
{
    // Passes itself as the sheet's delegate, so a pick comes back through didSelectPhoto, along
    // with the whole list as given, repeats included.
    m_router.trigger(route::PhotoLocation{shared_from_this(), photo, m_list}, true);
}

void GalleryViewModelImpl::close() { m_router.trigger(route::Dismiss{}, true); }

void GalleryViewModelImpl::didSelectPhoto(const core::Photo& photo)
{
    if (!m_snapshot)
        return;
    // Only the page item is looked up; a photo with no page in this gallery produces no scroll.
    const std::optional<kit::IndexPath> path = m_snapshot->indexPathOfItem(GalleryCollectionItem::page(photo));
    if (!path)
        return;
    // Page items live only in section 0, so the found item index is the page number.
    m_scrollTo.onNext(kit::IndexPath{0, path->item});
}

} // namespace app
