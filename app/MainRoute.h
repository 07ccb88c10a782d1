#pragma once

#include "app/PhotoLocationDelegate.h"

#include "core/PhotoItem.h"
#include "core/Subscription.h"
#include "navigation/WeakRouter.h"

#include <QList>
#include <QPointer>
#include <QWidget>

#include <memory>
#include <variant>

namespace app {

namespace route {

// Opens the gallery on `photo` among `list`.
struct Gallery {
    core::Photo photo;
    QList<core::Photo> list;
    bool shouldSortByShown = false;
};

// Shows where `photo` was taken among the photos of `list`; the picked photo goes to `delegate`.
struct PhotoLocation {
    std::shared_ptr<PhotoLocationDelegate> delegate;
    core::Photo photo;
    QList<core::Photo> list;
};

// Opens the subscriptions flow, anchored to `source` where the idiom anchors popovers.
struct Subscriptions {
    QPointer<QWidget> source;
};

// Opens the photos of one subscription.
struct List {
    core::Subscription subscription;
};

// The coordinator's root screen.
struct Main {};

// Opens the favourites.
struct Favorites {};

// Closes what is presented on top.
struct Dismiss {};

} // namespace route

// Every place the main flow can go to.
using MainRoute = std::variant<route::Gallery, route::PhotoLocation, route::Subscriptions, route::List, route::Main,
                               route::Favorites, route::Dismiss>;

// What every screen of the main flow holds: its coordinator, weakly.
using MainRouter = nav::WeakRouter<MainRoute>;

} // namespace app
