#pragma once

#include "core/LibraryProcessorLayer.h"

#include "photos/PhotoLibrary.h"

#include <QDateTime>
#include <QImage>

#include <optional>

namespace core {

class LibraryProcessorService final : public LibraryProcessorLayer,
                                      public std::enable_shared_from_this<LibraryProcessorService> {
public:
    // The service's own failures. They carry no text of their own: the user sees the generic
    // description of an error of this domain and code.
    struct Errors {
        static inline const QString kDomain = QStringLiteral("LibraryProcessorService.Errors");
        enum Code {
            invalidImage = 0,       // the download brought no data, or data that is not an image
            permissionDenided = 1,  // access to the photo library is denied or was not granted
            cannotCreateAlbum = 2,  // the album is not there right after it was created
        };
        static base::Error make(Code code);
    };

    static inline const QString albumTitle = QStringLiteral("Yestermap");

    // Over the user's pictures folder.
    LibraryProcessorService();
    explicit LibraryProcessorService(std::shared_ptr<photos::PhotoLibrary> library);

    void savePhoto(const Photo& photo, base::Completion<void> completion) override;

    // The start of the middle year of the span (yearFrom + (yearTo - yearFrom) / 2, truncated
    // toward zero), 1 January at midnight local time; nothing when that year makes no date.
    static std::optional<QDateTime> creationDate(int yearFrom, int yearTo);

private:
    void download(const Photo& photo, base::Completion<void> completion);
    void save(const QImage& image, const Photo& photo, base::Completion<void> completion);
    void insert(const photos::Album& album, const QImage& image, const photos::AssetMetadata& metadata,
                base::Completion<void> completion);

    std::shared_ptr<photos::PhotoLibrary> m_library;
};

} // namespace core
