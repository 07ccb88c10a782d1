/*
 * Builds test photos and gallery snapshots for the gallery screen tests, and constructs the
 * recording view model from a snapshot that it both publishes and returns as the current one.
 */
#include "GalleryScreenFakes.h"

namespace apptest {

core::Photo galleryPhoto(qint64 id, const QUrl& file, const QUrl& thumb)
{
    core::Photo photo;
    photo.id = id;
    // Latitude moves by a thousandth per id, so photos differ in place; id 3 gives 59.933.
    photo.location = {59.93 + double(id) / 1000, 30.31};
    photo.file = file;
    photo.thumb = thumb;
    photo.title = QStringLiteral("Photo %1").arg(id);
    photo.yearFrom = 1900;
    photo.yearTo = 1910;
    return photo;
}

QList<core::Photo> galleryPhotos(int count, qint64 firstId)
{
    QList<core::Photo> photos;
    for (int i = 0; i < count; ++i)
        photos.append(galleryPhoto(firstId + i));
    return photos;
}

app::GallerySnapshot gallerySnapshot(const QList<core::Photo>& fresh, const QList<core::Photo>& seen)
{
    using Section = app::GalleryCollectionSection;
    app::GallerySnapshot snapshot;
    snapshot.appendSections({Section::photo});
    std::vector<app::GalleryCollectionItem> pages;
    // All pages come first, fresh then seen, so seen[j] is page fresh.size() + j.
    for (const auto& photos : {fresh, seen})
        for (const core::Photo& photo : photos)
            pages.push_back(app::GalleryCollectionItem::page(photo));
    snapshot.appendItems(pages, Section::photo);
    auto previews = [](const QList<core::Photo>& photos) {
        std::vector<app::GalleryCollectionItem> items;
        for (const core::Photo& photo : photos)
            items.push_back(app::GalleryCollectionItem::preview(photo));
        return items;
    };
    // newPhotos is added even when fresh is empty; shown only when seen is not.
    snapshot.appendSections({Section::newPhotos});
    snapshot.appendItems(previews(fresh), Section::newPhotos);
    if (!seen.isEmpty()) {
        snapshot.appendSections({Section::shown});
        snapshot.appendItems(previews(seen), Section::shown);
    }
    return snapshot;
}

FakeGalleryViewModel::FakeGalleryViewModel(app::GallerySnapshot built)
    : snapshots(built)
    , m_built(std::move(built))
{
}

} // namespace apptest
