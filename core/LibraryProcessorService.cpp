/*
 * Saves a photo to the photo library. It checks or requests access, downloads the full image with
 * the main thread's shared session, decodes and crops it on a background thread, then finds or
 * creates the album and adds the image with its date and place. Callbacks hold the service only
 * weakly, so pending work goes no further once the service is gone. Failures come back either as
 * errors of the service's own domain or as the ones passed up from the session and the library.
 */
#include "core/LibraryProcessorService.h"

#include "ui/ImageCrop.h"

#include "dispatch/Background.h"
#include "dispatch/MainQueue.h"
#include "http/Session.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QImageReader>

#include <cmath>

namespace core {

namespace {

// The one session that plain downloads share; made and used on the main thread only, and
// kept until the process ends. It takes photos as large as the image library shows.
http::Session& sharedSession()
{
    static http::Session* session = [] {
        http::SessionConfiguration configuration;
        configuration.maximumReplySize = 64LL * 1024 * 1024;
        return new http::Session(configuration);
    }();
    return *session;
}

kit::ImageOrientation orientation(QImageIOHandler::Transformations transformation)
{
    // The flags are switched on as an int so each combination is matched exactly; no
    // transformation, and any unlisted combination, gives the upright orientation.
    switch (int(transformation)) {
    case QImageIOHandler::TransformationRotate180:
        return kit::ImageOrientation::down;
    case QImageIOHandler::TransformationRotate90:
        return kit::ImageOrientation::right;
    case QImageIOHandler::TransformationRotate270:
        return kit::ImageOrientation::left;
    case QImageIOHandler::TransformationMirror:
        return kit::ImageOrientation::upMirrored;
    case QImageIOHandler::TransformationFlip:
        return kit::ImageOrientation::downMirrored;
    case QImageIOHandler::TransformationMirrorAndRotate90:
        return kit::ImageOrientation::leftMirrored;
    case QImageIOHandler::TransformationFlipAndRotate90:
        return kit::ImageOrientation::rightMirrored;
    default:
        return kit::ImageOrientation::up;
    }
}

// The downloaded data as an image with the orientation its file records; nothing when the
// data makes no image.
std::optional<kit::Image> decode(const QByteArray& data)
{
    if (data.isEmpty())
        return std::nullopt;
    QBuffer buffer;
    buffer.setData(data);
    QImageReader reader(&buffer);
    // The reader leaves the pixels as stored; the recorded transformation travels with the image
    // as its orientation instead.
    reader.setAutoTransform(false);
    const QImage bitmap = reader.read();
    if (bitmap.isNull())
        return std::nullopt;
    return kit::Image(bitmap, 1.0, orientation(reader.transformation()));
}

} // namespace

base::Error LibraryProcessorService::Errors::make(Code code)
{
    // The text names only the domain and code, e.g. (LibraryProcessorService.Errors error 2.) for
    // cannotCreateAlbum.
    return base::Error(kDomain, code,
                       QCoreApplication::translate("Yestermap", "The operation couldn’t be completed. (%1 error %2.)")
                           .arg(kDomain)
                           .arg(int(code)));
}

LibraryProcessorService::LibraryProcessorService() : LibraryProcessorService(std::make_shared<photos::PhotoLibrary>()) {}

LibraryProcessorService::LibraryProcessorService(std::shared_ptr<photos::PhotoLibrary> library) : m_library(std::move(library)) {}

std::optional<QDateTime> LibraryProcessorService::creationDate(int yearFrom, int yearTo)
{
    // Worked in qint64 so the difference cannot overflow an int. 1900 to 1950 gives 1925, while -5
    // to 2 gives -5 + 3 = -2, which is outside 1 to 9999, so nothing.
    const qint64 middle = qint64(yearFrom) + (qint64(yearTo) - qint64(yearFrom)) / 2;
    if (middle < 1 || middle > 9999)
        return std::nullopt;
    const QDateTime date(QDate(int(middle), 1, 1), QTime(0, 0));
    if (!date.isValid())
        return std::nullopt;
    return date;
}

void LibraryProcessorService::savePhoto(const Photo& photo, base::Completion<void> completion)
{
    switch (m_library->authorizationStatus()) {
    case photos::AuthorizationStatus::authorized:
        // Access already granted goes straight to the download; any status other than authorized
        // or denied asks first.
        return download(photo, std::move(completion));
    case photos::AuthorizationStatus::denied:
        return completion(base::failure(Errors::make(Errors::permissionDenided)));
    default:
        break;
    }
    std::weak_ptr<LibraryProcessorService> weak = weak_from_this();
    m_library->requestAuthorization(photos::AccessLevel::readWrite,
                                   [weak, photo, completion = std::move(completion)](photos::AuthorizationStatus status) {
                                       // Any answer short of authorized ends the save with
                                       // permissionDenided.
                                       if (status != photos::AuthorizationStatus::authorized)
                                           return completion(base::failure(Errors::make(Errors::permissionDenided)));
                                       if (auto self = weak.lock())
                                           self->download(photo, completion);
                                   });
}

void LibraryProcessorService::download(const Photo& photo, base::Completion<void> completion)
{
    std::weak_ptr<LibraryProcessorService> weak = weak_from_this();
    // The shared session may only be touched on the main thread, so the request is started from
    // there whatever thread savePhoto ran on.
    dispatch::MainQueue::async([weak, photo, completion = std::move(completion)] {
        sharedSession().get(photo.file, {}, [weak, photo, completion](base::Result<http::Response> reply) {
            // A download failure is passed on as the session reported it.
            if (!reply)
                return completion(base::failure(reply.error()));
            // Decoding and saving leave the main thread.
            dispatch::background(
                [weak, photo, completion, data = std::move(reply->data)] {
                    const std::optional<kit::Image> image = decode(data);
                    if (!image)
                        return completion(base::failure(Errors::make(Errors::invalidImage)));
                    auto self = weak.lock();
                    if (!self)
                        return;
                    // The cropped image is saved from this background thread, so album lookup and
                    // creation run here too.
                    self->save(ui::croppingBottomFivePercent(*image).displayBitmap(), photo, completion);
                },
                dispatch::QoS::UserInitiated);
        });
    });
}

void LibraryProcessorService::save(const QImage& image, const Photo& photo, base::Completion<void> completion)
{
    photos::AssetMetadata metadata;
    metadata.creationDate = creationDate(photo.yearFrom, photo.yearTo);
    const Coordinate2D& place = photo.location;
    // A place is kept only when both coordinates are finite and within ±90 and ±180; a NaN
    // latitude, for example, saves the photo with no location.
    if (std::isfinite(place.latitude) && std::isfinite(place.longitude) && std::fabs(place.latitude) <= 90
        && std::fabs(place.longitude) <= 180)
        metadata.location = photos::GeoLocation{place.latitude, place.longitude};

    // When several albums carry the title, the first one is used.
    const QList<photos::Album> albums = m_library->fetchAlbums(albumTitle);
    if (!albums.isEmpty())
        return insert(albums.first(), image, metadata, std::move(completion));

    std::weak_ptr<LibraryProcessorService> weak = weak_from_this();
    m_library->createAlbum(albumTitle, [weak, image, metadata, completion](base::Result<photos::Album> created) {
        if (!created)
            return completion(base::failure(created.error()));
        auto self = weak.lock();
        if (!self)
            return;
        // The new album is looked up again by title instead of being taken from the creation
        // result; finding none ends the save with cannotCreateAlbum.
        const QList<photos::Album> found = self->m_library->fetchAlbums(albumTitle);
        if (found.isEmpty())
            return completion(base::failure(Errors::make(Errors::cannotCreateAlbum)));
        self->insert(found.first(), image, metadata, completion);
    });
}

void LibraryProcessorService::insert(const photos::Album& album, const QImage& image, const photos::AssetMetadata& metadata,
                                     base::Completion<void> completion)
{
    // An album reporting a non-zero estimated count gets the image at its front; any other album
    // gets it at its end.
    const auto position = album.estimatedAssetCount != 0 ? photos::AlbumPosition::front : photos::AlbumPosition::end;
    m_library->addImage(image, metadata, album, position, [completion = std::move(completion)](base::Result<photos::Asset> added) {
        if (!added)
            return completion(base::failure(added.error()));
        // Success carries no value; the added asset is dropped.
        completion({});
    });
}

} // namespace core
