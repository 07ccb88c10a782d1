#pragma once

class QWidget;

namespace kit {

class ScrollView;
class ZoomingScrollView;

// What a scroll view tells its delegate, and what a zooming one asks it. Every method has a
// do-nothing default; all are called on the main thread, after the state they report is in place.
class ScrollViewDelegate {
public:
    virtual ~ScrollViewDelegate() = default;

    // After every change of the content offset, whatever made it.
    virtual void scrollViewDidScroll(ScrollView*) {}

    // A drag by the user starts (the pointer went past the slop) and ends (lifted or cancelled);
    // `willDecelerate` is true when a glide or, with paging, a settle onto a page follows.
    virtual void scrollViewWillBeginDragging(ScrollView*) {}
    virtual void scrollViewDidEndDragging(ScrollView*, bool /*willDecelerate*/) {}

    // The glide (or the settle onto a page) that followed a drag came to its end; not called when
    // a new touch or a new offset stopped it first.
    virtual void scrollViewDidEndDecelerating(ScrollView*) {}

    // An animated setContentOffset() or scrollRectToVisible() reached its target.
    virtual void scrollViewDidEndScrollingAnimation(ScrollView*) {}

    // The view that zooming scales: a child of the scroll view's contentView(), or none for a
    // scroll view that does not zoom.
    virtual QWidget* viewForZooming(ZoomingScrollView*) { return nullptr; }

    // Called after every change of the zoom scale, when the zoom view's frame, the content size
    // and the content offset have their new values.
    virtual void scrollViewDidZoom(ZoomingScrollView*) {}
};

} // namespace kit
