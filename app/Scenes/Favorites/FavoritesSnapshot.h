#pragma once

#include "app/Scenes/Favorites/FavoritesCollectionItem.h"

#include "kit/DiffableDataSourceSnapshot.h"

namespace app {

// What the favourites grid shows: the one section 0 holding the favourites in the order they
// were added.
using FavoritesSnapshot = kit::DiffableDataSourceSnapshot<int, FavoritesCollectionItem>;

} // namespace app
