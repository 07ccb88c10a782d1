#pragma once

#include <QPointF>
#include <QPointerEvent>

#include <optional>

namespace kit {

// A press sequence that went to another widget, as a watcher of that widget's events (an event
// filter) follows it from the press to the release. Positions are global.
//
// A press no widget takes travels up to the target's ancestors as the same event, so a watcher of
// several widgets sees it more than once: startedBy() tells the press that begins a sequence from
// such a repeat.
struct WatchedPress {
    bool active = false;
    bool isTouch = false;
    int primaryId = 0; // of a touch: the finger followed
    QPointF startGlobal;
    quint64 startTime = 0;
    const QPointingDevice* device = nullptr;

    // The press a mouse press or touch begin starts; none for another mouse button, an event
    // without points, or the same press as this one travelling up.
    std::optional<WatchedPress> startedBy(const QPointerEvent* event) const;

    // Where the followed pointer is in `event`: the mouse, or the finger that went down first (the
    // start when that finger is not in the event).
    QPointF primaryPosition(const QPointerEvent* event) const;
};

} // namespace kit
