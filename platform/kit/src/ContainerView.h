#pragma once

#include "kit/PresentationController.h"
#include "kit/View.h"

#include <QPointer>

namespace kit::detail {

// The view that covers the presenting window while a presentation lasts; its layout pass runs
// the presentation controller's layout steps.
class ContainerView : public View {
    Q_OBJECT
public:
    ContainerView(PresentationController* controller, QWidget* parent);

    PresentationController* presentation() const { return m_controller; }

protected:
    void layoutSubviews() override;

private:
    QPointer<PresentationController> m_controller;
};

} // namespace kit::detail
