#pragma once

#include "kit/AlertAction.h"
#include "kit/View.h"

#include <functional>
#include <vector>

namespace kit::detail {

// The face of an action sheet: a panel with the title and the normal actions, one row each, and
// (unless left out) the cancel action in a panel of its own below. Rows report their index.
class ActionSheetView : public View {
    Q_OBJECT
public:
    ActionSheetView(const QString& title, const std::vector<AlertAction>& actions, std::function<void(int)> chosen,
                    QWidget* parent = nullptr);

    void setShowsCancel(bool shows);
    // The height the sheet needs at `width`.
    qreal heightForWidth(qreal width) const;

protected:
    void layoutSubviews() override;

private:
    View* m_panel;
    View* m_cancelPanel = nullptr;
    QWidget* m_title = nullptr;
    std::vector<QWidget*> m_rows; // the normal actions', in order
    std::vector<View*> m_separators;
    bool m_showsCancel = true;
};

} // namespace kit::detail
