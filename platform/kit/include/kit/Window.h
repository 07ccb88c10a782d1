#pragma once

#include "kit/DeviceProfile.h"
#include "kit/InterfaceStyle.h"
#include "kit/View.h"

#include <QMarginsF>
#include <QPointer>

#include <memory>

namespace kit {

class TransitionCoordinator;
class ViewController;

// A top-level window in the manner of a phone's: it knows the key window (the one that hosts
// toasts and alerts when no view is given), its safe-area insets and the device idiom. A new window
// takes its size, insets and idiom from DeviceProfile::current().
class Window : public View {
    Q_OBJECT
public:
    explicit Window(QWidget* parent = nullptr);
    ~Window() override;

    // The key window, or null when there is none (none made key yet, or it was destroyed).
    static Window* keyWindow();
    bool isKeyWindow() const { return keyWindow() == this; }
    void makeKey();
    void makeKeyAndVisible();

    QMarginsF safeAreaInsets() const { return m_safeAreaInsets; }
    void setSafeAreaInsets(const QMarginsF& insets);

    Idiom idiom() const { return m_idiom; }
    void setIdiom(Idiom idiom) { m_idiom = idiom; }

    // Light unless set; the views inside repaint when it changes.
    InterfaceStyle interfaceStyle() const { return m_interfaceStyle; }
    void setInterfaceStyle(InterfaceStyle style);

    // The controller whose view fills the window; the window does not own it. It is told of every
    // change of the window's size (ViewController::viewWillTransitionToSize()) before the views
    // take the new size; the alongside work runs after they have. It appears while the window is
    // shown (see ViewController); minimising and restoring the window change nothing.
    ViewController* rootViewController() const;
    void setRootViewController(ViewController* controller);

signals:
    void safeAreaInsetsChanged();

protected:
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QMarginsF m_safeAreaInsets;
    Idiom m_idiom = Idiom::phone;
    InterfaceStyle m_interfaceStyle = InterfaceStyle::light;
    QPointer<ViewController> m_rootViewController;
    std::shared_ptr<TransitionCoordinator> m_sizeTransition; // between the size notice and the new layout
};

} // namespace kit
