#pragma once

#include "kit/View.h"

#include <functional>

namespace nav::detail {

// The navigation controller's view: its layout pass is the controller's.
class NavigationView : public kit::View {
    Q_OBJECT
public:
    explicit NavigationView(std::function<void()> layout)
        : m_layout(std::move(layout))
    {
    }

protected:
    void layoutSubviews() override
    {
        if (m_layout)
            m_layout();
    }

private:
    std::function<void()> m_layout;
};

} // namespace nav::detail
