#pragma once

#include "core/PhotoItem.h"
#include "kit/CollectionReusableView.h"

#include <functional>
#include <optional>

namespace kit {
class ImageView;
class Label;
class StackView;
class View;
} // namespace kit

namespace ui {
class LinkLabel;
}

namespace app {

// The description card over a page of the gallery: a rounded dark panel in the card's bottom-left
// corner, as large as its texts and at most as wide as the card, with the photo's years, its title
// and its coordinates; the coordinates are a link that runs toOpenPhoto with the photo.
// Main thread only.
class GalleryDescriptionView final : public kit::CollectionReusableView {
    Q_OBJECT
public:
    static constexpr qreal kHorizontalInset = 16;
    static constexpr qreal kVerticalInset = 8;
    static constexpr qreal kTitleSpacing = 4;
    static constexpr qreal kAddressSpacing = 8;
    static constexpr qreal kCornerRadius = 8;

    explicit GalleryDescriptionView(QWidget* parent = nullptr);
    ~GalleryDescriptionView() override;

    kit::View* contentView() const { return m_contentView; }
    kit::Label* titleLabel() const { return m_titleLabel; }
    kit::Label* subtitleLabel() const { return m_subtitleLabel; }
    kit::ImageView* locationImageView() const { return m_locationImageView; }
    ui::LinkLabel* addressLabel() const { return m_addressLabel; }
    // Made on first use.
    kit::StackView* addressStackView();

    // Every write of a photo refreshes the texts and the link; none changes nothing.
    const std::optional<core::Photo>& photo() const { return m_photo; }
    void setPhoto(std::optional<core::Photo> photo);

    // Run by the coordinates link with the card's photo.
    using OpenPhoto = std::function<void(const core::Photo&)>;
    const OpenPhoto& toOpenPhoto() const { return m_toOpenPhoto; }
    void setToOpenPhoto(OpenPhoto toOpenPhoto);

    // "1905" for a single year, "1900-1910" for a span.
    static QString yearsText(const core::Photo& photo);
    // Latitude and longitude with six decimals: "55.750000, 37.620000".
    static QString coordinatesText(const core::Photo& photo);

protected:
    // Clears the texts; the link and toOpenPhoto stay until the next photo.
    void prepareForReuse() override;
    void layoutSubviews() override;

private:
    void addSubviews();
    void style();
    void refresh();

    kit::View* m_contentView;
    kit::Label* m_titleLabel;
    kit::Label* m_subtitleLabel;
    kit::ImageView* m_locationImageView;
    ui::LinkLabel* m_addressLabel;
    kit::StackView* m_addressStackView = nullptr;
    std::optional<core::Photo> m_photo;
    OpenPhoto m_toOpenPhoto;
};

} // namespace app
