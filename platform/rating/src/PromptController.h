#pragma once

#include "kit/ViewController.h"

#include <QString>

#include <functional>

namespace rating::detail {

enum class Choice { rate, later, decline };

// The prompt's screen: a dimmed window with a card in the middle: a title, a message and the
// choices, one under the other. It tells `chosen` the user's choice and dismisses itself.
class PromptController : public kit::ViewController {
    Q_OBJECT
public:
    PromptController(bool showsLater, std::function<void(Choice)> chosen);

    // The button of `choice`, null when it is not offered (or before the view exists).
    QWidget* button(Choice choice) const;

protected:
    QWidget* loadView() override;

private:
    void choose(Choice choice);

    bool m_showsLater;
    std::function<void(Choice)> m_chosen;
    QWidget* m_buttons[3] = {};
};

} // namespace rating::detail
