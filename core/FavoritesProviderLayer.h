#pragma once

#include "core/Database.h"
#include "core/PhotoItem.h"

#include "base/Result.h"
#include "reactive/Observable.h"

#include <QList>

#include <functional>
#include <memory>

namespace core {

// The user's favourite photos, kept in the local object store.
class FavoritesProviderLayer {
public:
    using Initializer = std::function<std::shared_ptr<FavoritesProviderLayer>(std::shared_ptr<Database>)>;

    virtual ~FavoritesProviderLayer() = default;

    // The favourites list; replays the latest list to each new subscriber. Publishes on the
    // provider's own queue.
    virtual rx::Observable<QList<Photo>> listObserver() const = 0;
    // The latest published list; safe to read from any thread.
    virtual QList<Photo> list() const = 0;
    // True when at least one stored record has that id; false also when the store fails.
    virtual bool isFavorite(qint64 id) = 0;
    // Stores the photo as a new record. The completion runs once, on the caller's thread,
    // before the call returns.
    virtual void addFavorite(const Photo& photo, base::Completion<void> completion) = 0;
    // Deletes every stored record with the photo's id; completion as for addFavorite.
    virtual void removeFavorite(const Photo& photo, base::Completion<void> completion) = 0;
};

} // namespace core
