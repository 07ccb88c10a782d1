#pragma once

#include "kit/DeviceProfile.h"
#include "kit/View.h"

#include <QMarginsF>
#include <QPointer>

namespace kit {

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

    // The controller whose view fills the window; the window does not own it.
    ViewController* rootViewController() const;
    void setRootViewController(ViewController* controller);

signals:
    void safeAreaInsetsChanged();

protected:
    void changeEvent(QEvent* event) override;

private:
    QMarginsF m_safeAreaInsets;
    Idiom m_idiom = Idiom::phone;
    QPointer<ViewController> m_rootViewController;
};

} // namespace kit
