#pragma once

#include "kit/Control.h"

#include <QString>

namespace rating::detail {

// A text button of the prompt: its title centred in the tint colour, bold when it is the preferred
// choice, a hairline above it, dimmed while pressed.
class PromptButton : public kit::Control {
    Q_OBJECT
public:
    PromptButton(const QString& title, bool preferred, QWidget* parent = nullptr);

    QString title() const { return m_title; }

protected:
    void paintContent(QPainter& painter) override;

private:
    QString m_title;
};

} // namespace rating::detail
