#pragma once

class QWidget;

namespace kit {

class ZoomingScrollView;

// What a zooming scroll view asks its delegate.
class ScrollViewDelegate {
public:
    virtual ~ScrollViewDelegate() = default;

    // The view that zooming scales: a child of the scroll view's contentView(), or none for a
    // scroll view that does not zoom.
    virtual QWidget* viewForZooming(ZoomingScrollView* scrollView) = 0;

    // Called after every change of the zoom scale, when the zoom view's frame, the content size
    // and the content offset have their new values.
    virtual void scrollViewDidZoom(ZoomingScrollView* scrollView) = 0;
};

} // namespace kit
