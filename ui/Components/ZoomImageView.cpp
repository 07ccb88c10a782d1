/*
 * Shows one remote image that can be pinch-zoomed. setUrl starts a download with a progress bar
 * and a spinner. Each load gets a number, so progress reports from an older load are dropped. On
 * completion, the bitmap is cropped, the scroll view's content is sized to an aspect-fit rect of
 * the image, and the optional callback runs. As the scroll view's delegate, this view names the
 * image view as the zoom target and recentres it while the zoomed content is smaller than the
 * bounds.
 */
#include "ui/Components/ZoomImageView.h"

#include "ui/Colors.h"
#include "ui/ImageCrop.h"

#include "dispatch/MainQueue.h"
#include "images/ImageViewLoading.h"
#include "kit/ActivityIndicator.h"
#include "kit/Anchors.h"
#include "kit/ProportionalFit.h"
#include "kit/ImageView.h"
#include "kit/ProgressView.h"
#include "kit/ViewSupport.h"
#include "kit/ZoomingScrollView.h"

#include <QPointer>

#include <algorithm>

namespace ui {

ZoomImageView::ZoomImageView(QWidget* parent)
    : kit::View(parent)
    , m_scrollView(new kit::ZoomingScrollView(this))
    , m_imageView(new kit::ImageView(m_scrollView->contentView()))
    , m_progressBar(new kit::ProgressView(this))
    , m_activityIndicator(new kit::ActivityIndicator(kit::ActivityIndicator::Style::medium, this))
{
    // Qt gives new widgets a default size; this view starts with a zero frame.
    kit::setFrame(this, QRectF());
    addSubviews();
    style();
}

ZoomImageView::ZoomImageView(const QRectF& frame, QWidget* parent)
    : ZoomImageView(parent)
{
    kit::setFrame(this, frame);
}

ZoomImageView::~ZoomImageView()
{
    // The scroll view is a Qt child and is deleted only after this body runs. Clearing the
    // delegate stops it calling back into a half-destroyed object.
    m_scrollView->setDelegate(nullptr);
}

void ZoomImageView::addSubviews()
{
    kit::place(m_scrollView).edges(this);
    // The image view sits in the scroll view's content by frame.
    kit::place(m_progressBar).leading(kit::leadingOf(this)).trailing(kit::trailingOf(this)).top(kit::topOf(this));
    kit::place(m_activityIndicator).center(this);
}

void ZoomImageView::style()
{
    setClipsToBounds(true);
    setBackgroundColor(Colors::nearBlack());
    m_progressBar->setTintColor(Colors::darkRed());
    m_activityIndicator->setColor(Qt::white);
    m_activityIndicator->setHidesWhenStopped(true);
    m_activityIndicator->startAnimating();
    m_imageView->setContentMode(kit::ContentMode::scaleAspectFit);
    // The scroll view never bounces and takes no safe-area insets.
    m_scrollView->setDelegate(this);
    m_scrollView->setMinimumZoomScale(kMinimumZoomScale);
    m_scrollView->setMaximumZoomScale(kMaximumZoomScale);
}

void ZoomImageView::setUrl(const std::optional<QUrl>& url)
{
    m_url = url;
    loadImage();
}

void ZoomImageView::setDidLoadImage(std::function<void()> callback)
{
    m_didLoadImage = std::move(callback);
}

void ZoomImageView::loadImage()
{
    // The counter rises before any other step, so even a cleared URL invalidates pending progress
    // reports.
    const quint64 load = ++m_loadCount;
    if (!m_url) {
        // With no URL, the download is cancelled and the image cleared; the spinner and bar stay
        // as they are.
        images::cancelDownload(m_imageView);
        m_imageView->setImage(std::nullopt);
        return;
    }

    m_activityIndicator->startAnimating();
    m_progressBar->setProgress(0);
    m_progressBar->setHidden(false);

    QPointer<ZoomImageView> weak(this);
    auto progress = [weak, load](qint64 received, qint64 expected) {
        // Each report is handed to the main queue before the bar is touched.
        dispatch::MainQueue::async([weak, load, received, expected] {
            // A report still on its way from a replaced or cancelled load is dropped. Without a usable total
            // the bar keeps its place until the load ends.
            if (weak && weak->m_loadCount == load && expected > 0)
                weak->m_progressBar->setProgress(float(received) / float(expected));
        });
    };
    // A failed result clears the image but still stops the spinner, hides the bar and runs the
    // callback.
    auto completion = [weak](base::Result<QImage> result) {
        if (weak)
            weak->showLoaded(result ? std::optional<QImage>(*result) : std::nullopt);
    };
    // The option keeps the loader from setting the image itself; showLoaded sets the cropped one.
    images::setImage(m_imageView, *m_url, {.avoidAutoSetImage = true}, progress, completion);
}

void ZoomImageView::showLoaded(const std::optional<QImage>& bitmap)
{
    if (bitmap) {
        const kit::Image cropped = croppingBottomFivePercent(kit::Image(*bitmap));
        // The frame is fitted before the image is set, so the zoom frame already matches the
        // image's size.
        fit(cropped.size());
        m_imageView->setImage(cropped);
    } else {
        m_imageView->setImage(std::nullopt);
    }
    m_activityIndicator->stopAnimating();
    m_progressBar->setHidden(true);
    if (m_didLoadImage)
        m_didLoadImage();
}

void ZoomImageView::fit(const QSizeF& imageSize)
{
    // Example: a 400x300 image in a 200x300 scroll view fits to 200x150.
    const QRectF fitted = kit::aspectFitRect(imageSize, QRectF(m_scrollView->geometry()));
    m_scrollView->setContentSize(fitted.size());
    m_scrollView->setZoomViewFrame(fitted);
}

void ZoomImageView::layoutSubviews()
{
    // After a resize, the image is refitted, but only when there is one.
    if (const std::optional<kit::Image>& image = m_imageView->image())
        fit(image->size());
}

QWidget* ZoomImageView::viewForZooming(kit::ZoomingScrollView*)
{
    return m_imageView;
}

void ZoomImageView::scrollViewDidZoom(kit::ZoomingScrollView* scrollView)
{
    const QSizeF bounds = scrollView->size();
    const QSizeF content = scrollView->contentSize();
    // When the content is smaller than the bounds, half the spare space is added so the image
    // stays centred. Example: bounds 300 wide and content 200 wide give an x centre of 100 + 50 =
    // 150.
    scrollView->setZoomViewCenter(QPointF(content.width() * 0.5 + std::max((bounds.width() - content.width()) * 0.5, 0.0),
        content.height() * 0.5 + std::max((bounds.height() - content.height()) * 0.5, 0.0)));
}

} // namespace ui
