#pragma once

#include "app/Scenes/Gallery/GalleryViewModel.h"

#include <QList>
#include <QSet>

#include <vector>

namespace apptest {

// A photo with the given id, a title naming it and no image addresses unless given.
core::Photo galleryPhoto(qint64 id, const QUrl& file = {}, const QUrl& thumb = {});
QList<core::Photo> galleryPhotos(int count, qint64 firstId = 1);

// Pages of `fresh` then `seen`; the thumbnails of `fresh` in section `newPhotos`, of `seen` (when
// there are any) in section `shown`.
app::GallerySnapshot gallerySnapshot(const QList<core::Photo>& fresh, const QList<core::Photo>& seen = {});

// Records what the gallery screen asks; the streams are the test's to feed.
class FakeGalleryViewModel final : public app::GalleryViewModel {
public:
    explicit FakeGalleryViewModel(app::GallerySnapshot built = {});

    bool isPhotoFavorite(const core::Photo& photo) const override { return favorites.contains(photo.id); }
    void addToFavorites(const core::Photo& photo) override { added.push_back(photo.id); }
    void removeFromFavorites(const core::Photo& photo) override { removed.push_back(photo.id); }
    void saveToLibrary(const core::Photo& photo) override { saved.push_back(photo.id); }
    void showOnMap(const core::Photo& photo) override { shownOnMap.push_back(photo.id); }
    void close() override { ++closed; }

    rx::PublishSubject<QString> error() const override { return errors; }
    rx::PublishSubject<QString> message() const override { return messages; }
    rx::BehaviorSubject<app::GallerySnapshot> snapshot() const override { return snapshots; }
    rx::BehaviorSubject<bool> isLoading() const override { return loading; }
    rx::PublishSubject<kit::IndexPath> scrollTo() const override { return scrolls; }
    std::shared_ptr<app::GalleryProcessorLayer> galleryProcessor() const override { return processor; }
    const app::GallerySnapshot* currentSnapshot() const override { return &m_built; }

    QSet<qint64> favorites;
    std::vector<qint64> added;
    std::vector<qint64> removed;
    std::vector<qint64> saved;
    std::vector<qint64> shownOnMap;
    int closed = 0;

    rx::PublishSubject<QString> errors;
    rx::PublishSubject<QString> messages;
    rx::BehaviorSubject<app::GallerySnapshot> snapshots;
    rx::BehaviorSubject<bool> loading{false};
    rx::PublishSubject<kit::IndexPath> scrolls;
    std::shared_ptr<app::GalleryProcessorLayer> processor;

private:
    app::GallerySnapshot m_built;
};

} // namespace apptest
