#pragma once

#include "kit/AlertAction.h"
#include "kit/ViewController.h"

#include <QPointer>

#include <memory>
#include <vector>

namespace kit {

// A choice between a few actions about something on screen. Present it from a controller: on a
// phone (the window's idiom) it rises from the bottom over a dimmed screen, the title and the
// normal actions in one panel and the cancel action below; on a tablet it shows as a popover next
// to its source view, without the cancel action. Choosing an action dismisses the sheet and then
// runs its handler; a tap outside the sheet dismisses it and runs the cancel action's handler.
class ActionSheetController : public ViewController {
    Q_OBJECT
public:
    explicit ActionSheetController(const QString& title, QObject* parent = nullptr);
    ~ActionSheetController() override;

    QString title() const { return m_title; }
    const std::vector<AlertAction>& actions() const { return m_actions; }
    // Actions show in the order added; a sheet has at most one cancel action (a later one is
    // refused with a warning).
    void addAction(AlertAction action);

    // The view the popover points at on a tablet; without one it shows in the middle.
    QWidget* sourceView() const { return m_sourceView; }
    void setSourceView(QWidget* view) { m_sourceView = view; }

    // Whether it shows as a popover (decided when it is presented).
    bool isPopover() const { return m_popover; }

    // Dismisses the sheet, then runs the handler of the action at `index` (none when out of range).
    void choose(int index);
    // As a tap outside the sheet: dismisses it, then runs the cancel action's handler if there is one.
    void cancel();

protected:
    QWidget* loadView() override;

private:
    class Transitioning;
    friend class Transitioning;

    void finish(std::function<void()> handler);

    QString m_title;
    std::vector<AlertAction> m_actions;
    QPointer<QWidget> m_sourceView;
    bool m_popover = false;
    bool m_finishing = false;
    std::unique_ptr<TransitioningDelegate> m_transitioning;
};

} // namespace kit
