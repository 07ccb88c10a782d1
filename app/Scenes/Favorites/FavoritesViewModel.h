#pragma once

#include "app/Scenes/Favorites/FavoritesCollectionItem.h"
#include "app/Scenes/Favorites/FavoritesSnapshot.h"

#include "reactive/BehaviorSubject.h"
#include "reactive/PublishSubject.h"

#include <QString>

namespace app {

// What the favourites screen asks of its view model, on the main thread.
class FavoritesViewModelInput {
public:
    virtual ~FavoritesViewModelInput() = default;

    // Closes the screen.
    virtual void close() = 0;
    // Opens the gallery on the item's photo among the favourites.
    virtual void select(const FavoritesCollectionItem& item) = 0;
};

// What the favourites screen reads of its view model. The streams may emit on any thread.
class FavoritesViewModelOutput {
public:
    virtual ~FavoritesViewModelOutput() = default;

    // Failure texts; nothing sends on it today and the screen does not show it.
    virtual rx::PublishSubject<QString> error() const = 0;
    // First an empty snapshot, then one for every favourites list the service publishes.
    virtual rx::BehaviorSubject<FavoritesSnapshot> snapshot() const = 0;
};

class FavoritesViewModel : public FavoritesViewModelInput, public FavoritesViewModelOutput {};

} // namespace app
