#pragma once

#include "core/PhotoItem.h"
#include "core/RealmPhoto.h"

#include <QHash>
#include <QList>
#include <QUrl>

#include <optional>

namespace core {

// Turns stored favourite records into the favourites list. It keeps the addresses it read in
// its last build, so that a rebuild after one change reads only the new ones.
class FavoritesListBuilder {
public:
    // The photos of the records in their order; a record that cannot become a photo is left out.
    QList<Photo> build(const QList<RealmPhoto>& records);

    // The photo of a stored record; nothing when its direction text is not one of the nine,
    // an address text is not a valid absolute address, or a year does not fit.
    std::optional<Photo> photo(const RealmPhoto& record);

private:
    std::optional<QUrl> address(const QString& text);

    QHash<QString, QUrl> known_;  // addresses of the last build
    QHash<QString, QUrl> used_;   // addresses of the build under way
};

} // namespace core
