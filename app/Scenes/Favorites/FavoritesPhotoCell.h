#pragma once

#include "core/PhotoItem.h"

#include "kit/CollectionViewCell.h"

#include <QString>

#include <optional>

namespace kit {
class ImageView;
}

namespace app {

// The square preview of one photo in the photo grids (favourites and the new photos of a
// subscription): the photo's preview filling the cell, cut to rounded corners. Setting a photo
// starts loading its preview; reusing the cell cancels that load and clears the picture, so a
// late download never shows in a cell that now stands for another photo. A preview that fails to
// load leaves the cell empty. Main thread only.
class FavoritesPhotoCell final : public kit::CollectionViewCell {
    Q_OBJECT
public:
    // The identifier the grids register the cell under.
    static QString reuseIdentifier() { return QStringLiteral("FavoritesPhotoCell"); }
    static constexpr qreal kCornerRadius = 6;

    explicit FavoritesPhotoCell(QWidget* parent = nullptr);

    kit::ImageView* imageView() const { return m_imageView; }

    const std::optional<core::Photo>& photo() const { return m_photo; }
    // Shows `photo`'s preview once it has loaded; nothing loads for an absent photo.
    void setPhoto(std::optional<core::Photo> photo);

protected:
    void prepareForReuse() override;

private:
    kit::ImageView* m_imageView;
    std::optional<core::Photo> m_photo;
};

} // namespace app
