#pragma once

#include "core/AddressStart.h"
#include "core/PhotoItem.h"
#include "core/RealmPhoto.h"

#include <QList>
#include <QString>
#include <QUrl>

#include <optional>

namespace core {

// Turns stored favourite records into the favourites list. It keeps the records and photos of
// its last build, so that a rebuild after one change makes photos only for the records that
// are new or different; the others are taken over from the last list.
class FavoritesListBuilder {
public:
    // The photos of the records in their order; a record that cannot become a photo is left out.
    QList<Photo> build(const QList<RealmPhoto>& records);

    // The photo of a stored record; nothing when its direction text is not one of the nine,
    // an address text is not a valid absolute address, or a year does not fit.
    std::optional<Photo> photo(const RealmPhoto& record);

private:
    std::optional<QUrl> address(const QString& text);
    std::optional<QUrl> addressAfterKnownStart(const QString& text);

    // The last build: its records, the index in its list of each record's photo (-1 for one
    // left out) and the list.
    QList<RealmPhoto> m_lastRecords;
    QList<qsizetype> m_lastPhotoIndex;
    QList<Photo> m_lastPhotos;

    // The scheme and authority ("https://host") last seen at the start of an address.
    AddressStart m_start;
};

} // namespace core
