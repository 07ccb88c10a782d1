#include "app/Scenes/Gallery/Subviews/GalleryPhotoCell.h"

#include "app/AppRating.h"
#include "app/Scenes/Gallery/GalleryCollectionViewLayout.h"

#include "ui/Colors.h"
#include "ui/Components/ZoomImageView.h"
#include "kit/Anchors.h"
#include "kit/TapGestureRecognizer.h"
#include "rating/RatingPrompt.h"

namespace app {

GalleryPhotoCell::GalleryPhotoCell(QWidget* parent)
    : kit::CollectionViewCell(parent)
    , m_imageView(new ui::ZoomImageView(contentView()))
{
    kit::place(m_imageView).edges(contentView());
    setClipsToBounds(true);
    setBackgroundColor(ui::Colors::nearBlack());
    // The zoomable image takes the touches it may pinch or pan with; a tap on it is the page's too.
    tapRecognizer()->setRecognizesOverActiveSubviews(true);
    tapRecognizer()->attach(contentView());
}

GalleryPhotoCell::~GalleryPhotoCell() = default;

kit::TapGestureRecognizer* GalleryPhotoCell::tapRecognizer()
{
    if (!m_tapRecognizer)
        m_tapRecognizer = new kit::TapGestureRecognizer([this](kit::TapGestureRecognizer&) { didTapAction(); }, this);
    return m_tapRecognizer;
}

void GalleryPhotoCell::setGalleryProcessorLayer(std::shared_ptr<GalleryProcessorLayer> processor)
{
    m_galleryProcessorLayer = std::move(processor);
}

GalleryCollectionViewLayout* GalleryPhotoCell::galleryLayout() const { return m_layout; }

void GalleryPhotoCell::setGalleryLayout(GalleryCollectionViewLayout* layout)
{
    m_layout = layout;
}

void GalleryPhotoCell::setPhoto(std::optional<core::Photo> photo)
{
    m_photo = std::move(photo);
    if (!m_photo)
        return;
    // The callback goes in before the address: a load from the image cache may end at once.
    const QPointer<GalleryPhotoCell> weak(this);
    m_imageView->setDidLoadImage([weak, id = m_photo->id] { markShown(weak, id); });
    m_imageView->setUrl(m_photo->file);
}

void GalleryPhotoCell::markShown(const QPointer<GalleryPhotoCell>& cell, qint64 photoId)
{
    // Every finished load counts, also a repeated one of the same photo after reuse.
    if (cell && cell->m_galleryProcessorLayer)
        cell->m_galleryProcessorLayer->addShownPhoto(photoId);
    if (const auto prompt = AppRating::prompt())
        prompt->significantUseOccurred(1);
}

void GalleryPhotoCell::didTapAction()
{
    if (m_layout)
        m_layout->toggleDisplayState();
}

void GalleryPhotoCell::prepareForReuse()
{
    kit::CollectionViewCell::prepareForReuse();
    m_imageView->setUrl(std::nullopt);
    m_imageView->setDidLoadImage(nullptr);
}

} // namespace app
