/*
 * Shows a gallery thumbnail: an image view fills the cell with aspect-fill cropping inside
 * clipped, rounded corners, and it is loaded through the images helpers from the photo's thumb.
 */
#include "app/Scenes/Gallery/Subviews/GalleryPreviewCell.h"

#include "images/ImageViewLoading.h"
#include "kit/Anchors.h"
#include "kit/ImageView.h"

namespace app {

GalleryPreviewCell::GalleryPreviewCell(QWidget* parent)
    : kit::CollectionViewCell(parent)
    , m_photoImageView(new kit::ImageView(contentView()))
{
    kit::place(m_photoImageView).edges(contentView());
    setClipsToBounds(true);
    setCornerRadius(kCornerRadius);
    m_photoImageView->setContentMode(kit::ContentMode::scaleAspectFill);
}

GalleryPreviewCell::~GalleryPreviewCell() = default;

void GalleryPreviewCell::setPhoto(std::optional<core::Photo> photo)
{
    m_photo = std::move(photo);
    // With no photo nothing is loaded, so the previous thumbnail stays.
    if (m_photo)
        images::setImage(m_photoImageView, m_photo->thumb);
}

void GalleryPreviewCell::prepareForReuse()
{
    kit::CollectionViewCell::prepareForReuse();
    images::cancelDownload(m_photoImageView);
}

} // namespace app
