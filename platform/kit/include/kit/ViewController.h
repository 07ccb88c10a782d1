#pragma once

#include <QObject>
#include <QPointer>
#include <QSizeF>
#include <QWidget>

#include <functional>

namespace kit {

class PresentationController;
class TransitionCoordinator;
class ViewController;

enum class ModalPresentationStyle { fullScreen, custom };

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
class ViewController : public QObject {
    Q_OBJECT
public:
    static constexpr double transitionDuration = 0.3;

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

    void present(ViewController* controller, bool animated, std::function<void()> completion = {});
    // Dismisses the controller this one presented, or else this one, if it was presented.
    void dismiss(bool animated, std::function<void()> completion = {});

protected:
    // Makes the view; the default is an empty kit::View.
    virtual QWidget* loadView();
    virtual void viewDidLoad() {}

private:
    static void finishDismissal(ViewController* presented, std::function<void()> completion);

    QPointer<QWidget> m_view;
    QSizeF m_preferredContentSize;
    ModalPresentationStyle m_style = ModalPresentationStyle::fullScreen;
    TransitioningDelegate* m_transitioningDelegate = nullptr;
    QPointer<ViewController> m_presenting;
    QPointer<ViewController> m_presented;
    QPointer<PresentationController> m_presentationController;
    bool m_ownedByPresentation = false;
    bool m_dismissing = false;
};

} // namespace kit
