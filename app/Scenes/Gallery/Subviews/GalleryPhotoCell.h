#pragma once

#include "app/Scenes/Gallery/GalleryProcessorLayer.h"

#include "core/PhotoItem.h"
#include "kit/CollectionViewCell.h"

#include <QPointer>

#include <memory>
#include <optional>

namespace kit {
class TapGestureRecognizer;
}

namespace ui {
class ZoomImageView;
}

namespace app {

class GalleryCollectionViewLayout;

// A page of the gallery: the photo's full image, zoomable. Every finished load of the image (also
// one that brought no image) records the photo in the shown-photo bookkeeping, when the cell has
// one, and counts one significant use for the rating prompt. A tap switches the layout between
// showing and hiding its cards and thumbnails. Main thread only.
class GalleryPhotoCell final : public kit::CollectionViewCell {
    Q_OBJECT
public:
    explicit GalleryPhotoCell(QWidget* parent = nullptr);
    ~GalleryPhotoCell() override;

    ui::ZoomImageView* imageView() const { return m_imageView; }
    // Made on first use; attached to the content view.
    kit::TapGestureRecognizer* tapRecognizer();

    // Written by the screen just before the photo.
    const std::shared_ptr<GalleryProcessorLayer>& galleryProcessorLayer() const { return m_galleryProcessorLayer; }
    void setGalleryProcessorLayer(std::shared_ptr<GalleryProcessorLayer> processor);

    // Writing a photo starts the load of its full image; none changes nothing else.
    const std::optional<core::Photo>& photo() const { return m_photo; }
    void setPhoto(std::optional<core::Photo> photo);

    // Held weakly; written by the screen just after the photo.
    GalleryCollectionViewLayout* galleryLayout() const;
    void setGalleryLayout(GalleryCollectionViewLayout* layout);

    // The tap's action: toggles the layout's display state while the layout exists.
    void didTapAction();

protected:
    // Cancels the load and clears the image; photo, bookkeeping and layout stay until rewritten.
    void prepareForReuse() override;

private:
    static void markShown(const QPointer<GalleryPhotoCell>& cell, qint64 photoId);

    ui::ZoomImageView* m_imageView;
    kit::TapGestureRecognizer* m_tapRecognizer = nullptr;
    std::shared_ptr<GalleryProcessorLayer> m_galleryProcessorLayer;
    std::optional<core::Photo> m_photo;
    QPointer<GalleryCollectionViewLayout> m_layout;
};

} // namespace app
