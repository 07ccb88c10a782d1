#pragma once

#include "core/FavoritesListBuilder.h"
#include "core/FavoritesProviderLayer.h"
#include "core/RealmPhoto.h"

#include "dispatch/SerialQueue.h"
#include "reactive/BehaviorSubject.h"
#include "store/NotificationToken.h"

#include <mutex>
#include <optional>

namespace core {

// Favourites over the local object store. It observes every stored RealmPhoto and, after
// each change (made through any provider), rebuilds the list on its own serial queue
// ("favorites.provider.queue") and publishes it.
class FavoritesProviderService final : public FavoritesProviderLayer,
                                       public std::enable_shared_from_this<FavoritesProviderService> {
public:
    // The provider with its store observation registered.
    static std::shared_ptr<FavoritesProviderService> create(std::shared_ptr<Database> database);
    ~FavoritesProviderService() override;

    rx::Observable<QList<Photo>> listObserver() const override { return m_listObserver.asObservable(); }
    QList<Photo> list() const override;
    bool isFavorite(qint64 id) override;
    void addFavorite(const Photo& photo, base::Completion<void> completion) override;
    void removeFavorite(const Photo& photo, base::Completion<void> completion) override;

    // The stored form of a photo, field by field; addresses as their full (encoded) text.
    static RealmPhoto record(const Photo& photo);
    // The photo of a stored record; nothing when its direction text is not one of the nine,
    // an address text is not a valid absolute address, or a year does not fit.
    static std::optional<Photo> photo(const RealmPhoto& record);

private:
    explicit FavoritesProviderService(std::shared_ptr<Database> database);
    void observeStore();
    void rebuild();

    dispatch::SerialQueue m_queue;
    std::shared_ptr<Database> m_database;
    FavoritesListBuilder m_builder;  // used on m_queue only
    std::optional<store::NotificationToken> m_token;
    rx::BehaviorSubject<QList<Photo>> m_listObserver{QList<Photo>{}};
    mutable std::mutex m_listMutex;
    QList<Photo> m_list;
};

} // namespace core
