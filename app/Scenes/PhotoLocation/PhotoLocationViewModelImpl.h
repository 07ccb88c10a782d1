#pragma once

#include "app/MainRoute.h"
#include "app/PhotoLocationDelegate.h"
#include "app/Scenes/Map/MapAnnotationLayer.h"
#include "app/Scenes/PhotoLocation/PhotoLocationViewModel.h"

#include "core/PhotoItem.h"
#include "reactive/DisposeBag.h"

#include <QList>

#include <memory>

namespace app {

// The logic behind the photo-location sheet: the sheet's photo and the gallery's list become
// markers, and a tap on another photo's marker tells the delegate and closes the sheet.
// - Main thread only: markers are drawn there, and the map calls the tap handlers there.
// - The delegate and, in the tap handlers, the view model itself are held weakly, so a closed
//   sheet keeps nothing of the gallery alive; a tap whose delegate or view model is gone skips
//   that step. Made with std::make_shared (the tap handlers need a weak reference to it).
class PhotoLocationViewModelImpl final : public PhotoLocationViewModel,
                                         public std::enable_shared_from_this<PhotoLocationViewModelImpl> {
public:
    PhotoLocationViewModelImpl(MainRouter router, std::weak_ptr<PhotoLocationDelegate> delegate,
                               std::shared_ptr<MapAnnotationLayer> mapAnnotationLayer, core::Photo photo,
                               QList<core::Photo> list);

    // Input
    void loadMarkers(std::shared_ptr<map::PointAnnotationManager> manager) override;

    // Output
    rx::PublishSubject<QString> error() const override { return m_error; }
    const map::MapInitOptions& mapOptions() const override { return m_mapOptions; }
    rx::BehaviorSubject<location::Location> location() const override { return m_location; }

    const std::shared_ptr<MapAnnotationLayer>& mapAnnotationLayer() const { return m_mapAnnotationLayer; }
    const std::shared_ptr<map::PointAnnotationManager>& photoManager() const { return m_photoManager; }

private:
    // Answers whether the tap was handled: a tap on the sheet's own photo is not.
    bool markerTapped(const core::Photo& tapped);

    rx::DisposeBag m_bag;
    std::shared_ptr<MapAnnotationLayer> m_mapAnnotationLayer;
    core::Photo m_photo;
    QList<core::Photo> m_list;
    std::shared_ptr<map::PointAnnotationManager> m_photoManager;
    std::weak_ptr<PhotoLocationDelegate> m_delegate;
    MainRouter m_router;
    rx::PublishSubject<QString> m_error;
    map::MapInitOptions m_mapOptions;
    rx::BehaviorSubject<location::Location> m_location;
};

} // namespace app
