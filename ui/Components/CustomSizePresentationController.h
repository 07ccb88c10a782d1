#pragma once

#include "kit/PresentationController.h"
#include "reactive/DisposeBag.h"
#include "reactive/PublishSubject.h"

#include <QPointer>
#include <QString>

#include <optional>

namespace kit {
class TapGestureRecognizer;
class View;
} // namespace kit

namespace ui {

// Presents a screen as a sheet of fixed height along the bottom of the window, over a dark dimming
// layer; a tap on the dimming layer (or on a banner in it) dismisses the sheet. Messages pushed into
// displayMessage() while the sheet is shown appear as banners just above it (failures 5 s,
// successes 2 s); a message that comes while no sheet is shown is dropped. Main thread only.
class CustomSizePresentationController : public kit::PresentationController {
    Q_OBJECT
public:
    struct MessageType {
        enum class Kind { success, failure };

        static MessageType success(const QString& message) { return {Kind::success, message}; }
        static MessageType failure(const QString& message) { return {Kind::failure, message}; }

        Kind kind = Kind::success;
        QString message;
    };

    struct Message {
        MessageType type;
        std::optional<QString> accessibilityIdentificator;
    };

    static constexpr double failureDuration = 5;
    static constexpr double successDuration = 2;

    // `presenting` may be null; the controller that presents takes its place.
    CustomSizePresentationController(kit::ViewController* presentedViewController,
                                     kit::ViewController* presenting, double height);
    ~CustomSizePresentationController() override;

    double height() const { return m_height; }
    void setHeight(double height) { m_height = height; }

    kit::View* dimmingView() const { return m_dimmingView; }
    // Dismisses on a tap on the dimming view; made on first use.
    kit::TapGestureRecognizer* recognizer();
    rx::PublishSubject<Message>& displayMessage() { return m_displayMessage; }

    QRectF frameOfPresentedViewInContainerView() const override;
    void presentationTransitionWillBegin() override;
    void dismissalTransitionWillBegin() override;
    void containerViewWillLayoutSubviews() override;
    QSizeF sizeForChildContentContainer(kit::ViewController* child, const QSizeF& parentSize) const override;
    void preferredContentSizeDidChange(kit::ViewController* child) override;

private:
    void handleTap();
    void subscribeMessages();
    void show(const Message& message);

    double m_height;
    QPointer<kit::View> m_dimmingView;
    kit::TapGestureRecognizer* m_recognizer = nullptr;
    rx::PublishSubject<Message> m_displayMessage;
    rx::DisposeBag m_bag;
};

} // namespace ui
