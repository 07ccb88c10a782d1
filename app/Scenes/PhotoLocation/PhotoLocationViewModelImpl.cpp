/*
 * Turns the sheet's photo and the gallery's list into map markers and handles their taps:
 * loadMarkers builds one marker per photo, each with a handler that reaches markerTapped through a
 * weak reference, and markerTapped tells the delegate and dismisses the sheet.
 */
#include "app/Scenes/PhotoLocation/PhotoLocationViewModelImpl.h"

#include "core/Config/BuildSettings.h"
#include "dispatch/ThreadChecks.h"

#include <QUuid>

#include <vector>

namespace app {

namespace {

QString freshIdentifier() { return QUuid::createUuid().toString(QUuid::WithoutBraces); }

// Only latitude and longitude are copied; the other fields stay as default-constructed.
location::Location locationOf(const core::Photo& photo)
{
    location::Location result;
    result.latitude = photo.location.latitude;
    result.longitude = photo.location.longitude;
    return result;
}

} // namespace

// m_location is built from m_photo, which works because m_photo is declared before it in the class
// and so is already set.
PhotoLocationViewModelImpl::PhotoLocationViewModelImpl(MainRouter router, std::weak_ptr<PhotoLocationDelegate> delegate,
                                                       std::shared_ptr<MapAnnotationLayer> mapAnnotationLayer,
                                                       core::Photo photo, QList<core::Photo> list)
    : m_mapAnnotationLayer(std::move(mapAnnotationLayer))
    , m_photo(std::move(photo))
    , m_list(std::move(list))
    , m_delegate(std::move(delegate))
    , m_router(std::move(router))
    , m_location(locationOf(m_photo))
{
    // The map screen's style; the sheet sets its camera itself once the map exists.
    m_mapOptions.styleAddress = core::BuildSettings::mapStyleAddress();
    m_mapOptions.userAgent = core::BuildSettings::userAgent().toUtf8();
}

void PhotoLocationViewModelImpl::loadMarkers(std::shared_ptr<map::PointAnnotationManager> manager)
{
    YM_ASSERT_MAIN_THREAD();
    m_photoManager = std::move(manager);

    // The sheet's photo once and first, then the others in the gallery's order.
    QList<core::Photo> photos{m_photo};
    // Example: photo A with list B, A, C gives A, B, C; only entries with A's id are skipped, so
    // other repeats stay.
    for (const core::Photo& other : std::as_const(m_list)) {
        if (other.id != m_photo.id)
            photos.append(other);
    }

    // Handlers hold a weak reference so the map's markers don't keep the view model alive;
    // weak_from_this needs the object to be owned by a shared_ptr.
    const std::weak_ptr<PhotoLocationViewModelImpl> weakSelf = weak_from_this();
    std::vector<map::PointAnnotation> markers;
    markers.reserve(photos.size());
    for (const core::Photo& photo : std::as_const(photos)) {
        map::PointAnnotation& marker = markers.emplace_back();
        marker.id = freshIdentifier();
        marker.coordinate = {photo.location.latitude, photo.location.longitude};
        marker.isSelected = false;
        marker.isDraggable = false;
        marker.image = photo.id == m_photo.id ? m_mapAnnotationLayer->photoMarkerImage(photo)
                                              : m_mapAnnotationLayer->inactivePhotoMarkerImage(photo);
        // Every marker gets its own image name, even when two images look the same.
        marker.imageName = freshIdentifier();
        marker.tapHandler = [weakSelf, photo](const map::PointAnnotation&) {
            const auto self = weakSelf.lock();
            // Without the view model there is nothing to compare with: the tap counts as handled.
            return self ? self->markerTapped(photo) : true;
        };
    }

    // With a null manager the markers are built and then dropped.
    if (!m_photoManager)
        return;
    m_photoManager->setAnnotations({});
    m_photoManager->setAnnotations(std::move(markers));
}

bool PhotoLocationViewModelImpl::markerTapped(const core::Photo& tapped)
{
    // Returning false leaves a tap on the sheet's own photo unhandled and the sheet open.
    if (tapped.id == m_photo.id)
        return false;
    if (const auto delegate = m_delegate.lock())
        delegate->didSelectPhoto(tapped);
    // The sheet is dismissed even when the delegate is gone.
    m_router.trigger(route::Dismiss{}, true);
    return true;
}

} // namespace app
