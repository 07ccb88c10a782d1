#pragma once

#include "kit/ScrollViewDelegate.h"
#include "kit/View.h"

#include <QUrl>

#include <functional>
#include <optional>

namespace kit {
class ActivityIndicator;
class ImageView;
class ProgressView;
class ZoomingScrollView;
} // namespace kit

namespace ui {

// One photograph fetched from an address, fitted into the view's bounds, that the user can
// pinch-zoom up to 6 times and pan. While it loads, a white spinner turns in the middle and a thin
// dark-red bar along the top edge fills up. The downloaded image is shown without its bottom 5 %.
//
// States: idle (no address; the spinner turns and the empty bar shows, as at creation), loading
// (spinner, bar filling), shown (image; spinner stopped, bar hidden) or failed (no image; spinner
// stopped, bar hidden). A load that was cancelled by writing no address, or replaced by a newer
// address, never completes: the newest load alone stops the spinner and calls didLoadImage.
// Main thread only.
class ZoomImageView : public kit::View, private kit::ScrollViewDelegate {
    Q_OBJECT
public:
    static constexpr qreal kMinimumZoomScale = 1;
    static constexpr qreal kMaximumZoomScale = 6;

    explicit ZoomImageView(QWidget* parent = nullptr);
    explicit ZoomImageView(const QRectF& frame, QWidget* parent = nullptr);
    ~ZoomImageView() override;

    // Every write runs the load rule, also when the same address is written again:
    // an address starts the spinner, empties and shows the bar and loads it; none cancels the
    // current load and clears the image, leaving the spinner and the bar as they are.
    const std::optional<QUrl>& url() const { return m_url; }
    void setUrl(const std::optional<QUrl>& url);

    // Called on the main thread after every completed load, with an image or without one.
    const std::function<void()>& didLoadImage() const { return m_didLoadImage; }
    void setDidLoadImage(std::function<void()> callback);

    kit::ZoomingScrollView* scrollView() const { return m_scrollView; }
    kit::ImageView* imageView() const { return m_imageView; }
    kit::ProgressView* progressBar() const { return m_progressBar; }
    kit::ActivityIndicator* activityIndicator() const { return m_activityIndicator; }

protected:
    // Asks the image library for `url` (see setUrl).
    virtual void loadImage();

    // Fits the shown image into the scroll view again after the view's own layout.
    void layoutSubviews() override;

private:
    void addSubviews();
    void style();
    void showLoaded(const std::optional<QImage>& bitmap);
    // Places the image view at the aspect-fit rectangle of `imageSize` in the scroll view's frame
    // and makes that rectangle's size the content size.
    void fit(const QSizeF& imageSize);

    QWidget* viewForZooming(kit::ZoomingScrollView* scrollView) override;
    void scrollViewDidZoom(kit::ZoomingScrollView* scrollView) override;

    kit::ZoomingScrollView* m_scrollView;
    kit::ImageView* m_imageView;
    kit::ProgressView* m_progressBar;
    kit::ActivityIndicator* m_activityIndicator;
    std::optional<QUrl> m_url;
    std::function<void()> m_didLoadImage;
    quint64 m_loadCount = 0;
};

} // namespace ui
