#pragma once

#include "core/PhotoItem.h"
#include "kit/CollectionViewCell.h"

#include <optional>

namespace kit {
class ImageView;
}

namespace app {

// A thumbnail of the gallery: the photo's preview, filling the cell and cropped to it, with
// rounded corners. Main thread only.
class GalleryPreviewCell final : public kit::CollectionViewCell {
    Q_OBJECT
public:
    static constexpr qreal kCornerRadius = 3;

    explicit GalleryPreviewCell(QWidget* parent = nullptr);
    ~GalleryPreviewCell() override;

    kit::ImageView* photoImageView() const { return m_photoImageView; }

    // Writing a photo loads its preview through the image library; the cell shows what it had
    // until the preview arrives.
    const std::optional<core::Photo>& photo() const { return m_photo; }
    void setPhoto(std::optional<core::Photo> photo);

protected:
    // Cancels the preview's load.
    void prepareForReuse() override;

private:
    kit::ImageView* m_photoImageView;
    std::optional<core::Photo> m_photo;
};

} // namespace app
