#pragma once

#include <QObject>
#include <QPointer>
#include <QSizeF>
#include <QWidget>

#include <chrono>
#include <functional>
#include <vector>

namespace kit {

class PopoverPresentationController;
class PresentationController;
class TransitionCoordinator;
class ViewController;
namespace detail {
class AppearanceChanges;
}

enum class ModalPresentationStyle { fullScreen, custom, popover };

// Supplies the presentation controller of a custom presentation.
class TransitioningDelegate {
public:
    virtual ~TransitioningDelegate() = default;
    // The presented controller takes ownership of what is returned; null falls back to full screen.
    virtual PresentationController* presentationController(ViewController* presented, ViewController* presenting,
                                                           ViewController* source) = 0;
};

// A screen: a view made on first use, a preferred content size, and modal presentation of other
// controllers over its window. present() takes ownership of a controller without a QObject
// parent and deletes it after its dismissal; a controller with a parent stays its parent's.
//
// A controller's view is its own: when another controller's view, or a window, that holds it is
// destroyed first, the view is taken out (hidden, without a parent) and lives until its controller
// goes, so a screen's destructor always finds its views.
//
// Appearance: a controller appears when its view comes on screen in its kit::Window and disappears
// when it leaves it:
// - the window's root appears when the window is shown and disappears when it is hidden; a root
//   set on a shown window appears, the one it replaces disappears. Minimising and restoring the
//   window is neither;
// - a presented controller appears with its presentation and disappears with its dismissal. A
//   presentation that covers the window (PresentationController::shouldRemovePresentersView(): a
//   full-screen one, or a popover adapted to full screen) makes every controller below it
//   disappear, and they appear again when it is dismissed; a popover or a partial custom sheet
//   leaves them as they are;
// - a container passes its appearance on to its appearanceChildren() (a navigation controller to
//   its top controller) and brackets changes of its content with begin/endAppearanceTransition().
// Each change is a "will" call when it begins (viewWillAppear, viewWillDisappear) and a "did" call
// once its transition has ended (viewDidAppear, viewDidDisappear); appearances and disappearances
// alternate, so a controller never appears twice in a row. A container's own call comes before
// its children's. Controllers outside a kit::Window never appear.
class ViewController : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds transitionDuration{300};

    explicit ViewController(QObject* parent = nullptr);
    ~ViewController() override;

    QWidget* view();
    bool isViewLoaded() const { return m_view != nullptr; }

    QSizeF preferredContentSize() const { return m_preferredContentSize; }
    void setPreferredContentSize(const QSizeF& size);

    ModalPresentationStyle modalPresentationStyle() const { return m_style; }
    void setModalPresentationStyle(ModalPresentationStyle style) { m_style = style; }
    TransitioningDelegate* transitioningDelegate() const { return m_transitioningDelegate; }
    void setTransitioningDelegate(TransitioningDelegate* delegate) { m_transitioningDelegate = delegate; }

    ViewController* presentingViewController() const { return m_presenting; }
    ViewController* presentedViewController() const { return m_presented; }
    PresentationController* presentationController() const;
    // The presentation of the popover style, made on first use to be configured before presenting;
    // null for the other styles.
    PopoverPresentationController* popoverPresentationController();

    // Presents `controller` over this one's window. A controller presents one controller at a time
    // and is presented once at a time: a present() that breaks this is refused with a warning; a
    // refused controller without a parent is deleted (later, on the main queue) as ownership was
    // handed over. The completion always runs once, on a later turn of the main queue: after the
    // transition, or at once when the presentation is refused (so it cannot tell the two apart;
    // presentedViewController() can).
    void present(ViewController* controller, bool animated, std::function<void()> completion = {});
    // Dismisses the controller this one presented, or else this one, if it was presented.
    void dismiss(bool animated, std::function<void()> completion = {});
    // True from the start of its dismissal until it has ended.
    bool isBeingDismissed() const { return m_dismissing; }

    // True from the start of an appearance (viewWillAppear) to the start of the next disappearance.
    bool isAppeared() const { return m_appearance == Appearance::appearing || m_appearance == Appearance::appeared; }
    // Begins an appearance (or a disappearance) of this controller and its appearanceChildren():
    // the "will" calls, unless it is already appearing or appeared (disappearing or disappeared).
    // For containers that change what they show, and for the kit itself.
    void beginAppearanceTransition(bool appearing, bool animated);
    // Ends the change begun last: the "did" calls; nothing when none is under way.
    void endAppearanceTransition();

    // The window that shows this controller's view (as its root, or presented over it) changes to
    // `size`; the views still have their old sizes. Work given to the coordinator's
    // animateAlongside() runs once they have the new ones, its completions after the transition.
    // The default passes the notice on to the presented controller; overrides call it.
    virtual void viewWillTransitionToSize(const QSizeF& size, TransitionCoordinator* coordinator);

protected:
    // Makes the view; the default is an empty kit::View.
    virtual QWidget* loadView();
    virtual void viewDidLoad() {}

    // The appearance calls (see above); the defaults do nothing.
    virtual void viewWillAppear(bool animated) { Q_UNUSED(animated); }
    virtual void viewDidAppear(bool animated) { Q_UNUSED(animated); }
    virtual void viewWillDisappear(bool animated) { Q_UNUSED(animated); }
    virtual void viewDidDisappear(bool animated) { Q_UNUSED(animated); }
    // The controllers whose views this one shows as its content, which appear and disappear with
    // it; none by default.
    virtual std::vector<ViewController*> appearanceChildren() const { return {}; }

private:
    enum class Appearance { disappeared, appearing, appeared, disappearing };

    static void finishDismissal(ViewController* presented, std::function<void()> completion,
                                detail::AppearanceChanges appearanceChanges);
    void forEachAppearanceChild(const std::function<void(ViewController*)>& work);

    QPointer<QWidget> m_view;
    QSizeF m_preferredContentSize;
    ModalPresentationStyle m_style = ModalPresentationStyle::fullScreen;
    TransitioningDelegate* m_transitioningDelegate = nullptr;
    QPointer<ViewController> m_presenting;
    QPointer<ViewController> m_presented;
    QPointer<PresentationController> m_presentationController;
    QPointer<PopoverPresentationController> m_popover;
    bool m_ownedByPresentation = false;
    bool m_dismissing = false;
    Appearance m_appearance = Appearance::disappeared;
    bool m_appearanceAnimated = false;
};

} // namespace kit
