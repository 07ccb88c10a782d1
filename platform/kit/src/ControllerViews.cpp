/*
 * Keeps a process-wide list pairing each controller with its loaded view. When a widget is about
 * to be destroyed, release() detaches from it the views of other controllers found inside it. A
 * view is detached only if no other registered view lies between it and the dying widget, so
 * nested views move along with their outer one.
 */
#include "ControllerViews.h"

#include <QPointer>
#include <QWidget>

#include <algorithm>
#include <vector>

namespace kit::detail {
namespace {

struct Entry {
    const ViewController* controller;
    // A QPointer turns null when its widget is destroyed, and release() skips such entries.
    QPointer<QWidget> view;
};

std::vector<Entry>& loaded()
{
    static std::vector<Entry> entries;
    return entries;
}

bool isControllerView(const QWidget* widget)
{
    return std::ranges::any_of(loaded(), [widget](const Entry& entry) { return entry.view == widget; });
}

} // namespace

void ControllerViews::add(const ViewController* controller, QWidget* view)
{
    // Each controller keeps one entry: registering again replaces its earlier view.
    remove(controller);
    loaded().push_back({controller, view});
}

void ControllerViews::remove(const ViewController* controller)
{
    std::erase_if(loaded(), [controller](const Entry& entry) { return entry.controller == controller; });
}

void ControllerViews::release(QWidget* dying, const ViewController* owner)
{
    if (!dying)
        return;
    std::vector<QWidget*> foreign;
    for (const Entry& entry : loaded()) {
        QWidget* view = entry.view;
        if (entry.controller == owner || !view || !dying->isAncestorOf(view))
            continue;
        QWidget* up = view->parentWidget();
        // The walk ends because dying is known to be an ancestor of view; it stops early at any
        // registered view in between.
        while (up != dying && !isControllerView(up))
            up = up->parentWidget();
        if (up == dying)
            foreign.push_back(view);
    }
    // Views are collected first, so every ancestry check sees the tree as it was before any view
    // is detached.
    for (QWidget* view : foreign)
        view->setParent(nullptr);
}

} // namespace kit::detail
