/*
 * Builds a rounded grid cell whose image view fills the content view in aspect-fill. setPhoto
 * starts the thumbnail load, and prepareForReuse cancels that load before clearing the cell.
 */
#include "app/Scenes/Favorites/FavoritesPhotoCell.h"

#include "images/ImageViewLoading.h"
#include "kit/Anchors.h"
#include "kit/ImageView.h"

namespace app {

FavoritesPhotoCell::FavoritesPhotoCell(QWidget* parent)
    : kit::CollectionViewCell(parent)
    , m_imageView(new kit::ImageView(contentView()))
{
    kit::place(m_imageView).edges(contentView());
    m_imageView->setContentMode(kit::ContentMode::scaleAspectFill);
    setClipsToBounds(true);
    setCornerRadius(kCornerRadius);
}

void FavoritesPhotoCell::setPhoto(std::optional<core::Photo> photo)
{
    m_photo = std::move(photo);
    if (m_photo)
        images::setImage(m_imageView, m_photo->thumb);
}

void FavoritesPhotoCell::prepareForReuse()
{
    kit::CollectionViewCell::prepareForReuse();
    // The download is cancelled before the image is cleared, so a pending load cannot put the old
    // photo back after the reset.
    images::cancelDownload(m_imageView);
    m_imageView->setImage(std::nullopt);
    m_photo.reset();
}

} // namespace app
