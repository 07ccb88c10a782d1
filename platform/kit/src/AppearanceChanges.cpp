/*
 * Works out which view controllers of a window should be on screen and begins the appearing or
 * disappearing transition of each one whose state differs; end() later finishes them. The window
 * is seen as layers: the root controller, then each presented controller in the order of its
 * container among the window's children. Each layer covers what lies beneath or not. Controllers
 * are kept through QPointer between begin and end.
 */
#include "AppearanceChanges.h"

#include "ContainerView.h"
#include "kit/PresentationController.h"
#include "kit/ViewController.h"
#include "kit/Window.h"

#include <algorithm>

namespace kit::detail {
namespace {

struct Layer {
    // The root always covers; a presented controller covers when its presentation removes the
    // presenter's view.
    ViewController* controller;
    bool covers;
};

// The window's root, then each presentation in the order its container lies in the window.
std::vector<Layer> layersOf(const Window& window)
{
    std::vector<Layer> layers;
    if (ViewController* root = window.rootViewController(); root && root->isViewLoaded())
        layers.push_back({root, true});
    for (QObject* child : window.children()) {
        auto* container = qobject_cast<ContainerView*>(child);
        PresentationController* presentation = container ? container->presentation() : nullptr;
        // Hidden containers and containers without a presentation contribute no layer.
        if (!presentation || container->isHidden())
            continue;
        if (ViewController* presented = presentation->presentedViewController())
            layers.push_back({presented, presentation->shouldRemovePresentersView()});
    }
    return layers;
}

// Being dismissed, or presented by one that is.
bool isLeaving(const ViewController* controller)
{
    // Walks up the presenting chain, so a controller presented by one that is being dismissed
    // leaves with it.
    for (; controller; controller = controller->presentingViewController())
        if (controller->isBeingDismissed())
            return true;
    return false;
}

} // namespace

AppearanceChanges AppearanceChanges::begin(QWidget* host, bool animated, ViewController* leaving)
{
    AppearanceChanges changes;
    // The leaving controller disappears even when host is not a Window.
    if (leaving)
        changes.change(leaving, false, animated);
    auto* window = qobject_cast<Window*>(host);
    if (!window)
        return changes;
    std::vector<Layer> layers = layersOf(*window);
    std::erase_if(layers,
                  [leaving](const Layer& layer) { return layer.controller == leaving || isLeaving(layer.controller); });
    std::vector<ViewController*> shown;
    if (window->isVisible()) {
        // From the top down, stopping at the first covering layer. Example: root (covers), sheet
        // (does not cover), full screen (covers) shows only the full screen; without it, the sheet
        // and the root show.
        for (auto it = layers.rbegin(); it != layers.rend(); ++it) {
            shown.push_back(it->controller);
            if (it->covers)
                break;
        }
    }
    // Those that leave the screen first, then those that come onto it.
    for (const Layer& layer : layers)
        if (std::ranges::find(shown, layer.controller) == shown.end())
            changes.change(layer.controller, false, animated);
    // Appearances begin bottom-up, in reverse of the top-down list.
    for (auto it = shown.rbegin(); it != shown.rend(); ++it)
        changes.change(*it, true, animated);
    return changes;
}

void AppearanceChanges::change(ViewController* controller, bool appearing, bool animated)
{
    // A controller already in the wanted state is left alone and not recorded, so end() does not
    // call it.
    if (!controller || controller->isAppeared() == appearing)
        return;
    m_changed.emplace_back(controller);
    controller->beginAppearanceTransition(appearing, animated);
}

void AppearanceChanges::end()
{
    // A "did" call may start further changes (a presentation); each controller ends once.
    const std::vector<QPointer<ViewController>> changed = std::exchange(m_changed, {});
    // Controllers destroyed since begin() are skipped.
    for (const QPointer<ViewController>& controller : changed)
        if (controller)
            controller->endAppearanceTransition();
}

} // namespace kit::detail
