#pragma once

#include "app/Scenes/Gallery/GalleryProcessorLayer.h"
#include "app/Scenes/Gallery/GallerySnapshot.h"

#include "core/PhotoItem.h"
#include "kit/IndexPath.h"
#include "reactive/BehaviorSubject.h"
#include "reactive/PublishSubject.h"

#include <QString>

#include <memory>

namespace app {

// What the gallery screen asks of its view model, on the main thread.
class GalleryViewModelInput {
public:
    virtual ~GalleryViewModelInput() = default;

    virtual bool isPhotoFavorite(const core::Photo& photo) const = 0;
    virtual void addToFavorites(const core::Photo& photo) = 0;
    virtual void removeFromFavorites(const core::Photo& photo) = 0;
    virtual void saveToLibrary(const core::Photo& photo) = 0;
    // Opens the photo-location sheet for `photo` over the gallery's list.
    virtual void showOnMap(const core::Photo& photo) = 0;
    virtual void close() = 0;
};

// What the gallery screen reads of its view model. `error`, `message` and `isLoading` may emit on
// any thread; `scrollTo` emits on the main thread.
class GalleryViewModelOutput {
public:
    virtual ~GalleryViewModelOutput() = default;

    virtual rx::PublishSubject<QString> error() const = 0;
    virtual rx::PublishSubject<QString> message() const = 0;
    // First an empty snapshot, then the built one.
    virtual rx::BehaviorSubject<GallerySnapshot> snapshot() const = 0;
    // True while a save into the photo library runs.
    virtual rx::BehaviorSubject<bool> isLoading() const = 0;
    // Pages the screen is to scroll to (section 0).
    virtual rx::PublishSubject<kit::IndexPath> scrollTo() const = 0;
    // The shown-photo bookkeeping every page cell records into.
    virtual std::shared_ptr<GalleryProcessorLayer> galleryProcessor() const = 0;
};

// Where the gallery layout reads the number of pages from.
class GalleryCollectionViewLayoutDataSource {
public:
    virtual ~GalleryCollectionViewLayoutDataSource() = default;

    // The built snapshot, owned by the data source; null until it has been built. Asked at every
    // scroll step, so it is never copied.
    virtual const GallerySnapshot* currentSnapshot() const = 0;
};

class GalleryViewModel : public GalleryViewModelInput,
                         public GalleryViewModelOutput,
                         public GalleryCollectionViewLayoutDataSource {};

} // namespace app
