/*
 * Recognises the start of a press from a left-button mouse event or a touch begin, and then
 * follows the press's primary point.
 */
#include "kit/WatchedPress.h"

#include <QMouseEvent>

namespace kit {

std::optional<WatchedPress> WatchedPress::startedBy(const QPointerEvent* event) const
{
    const bool touch = event->type() == QEvent::TouchBegin;
    if (event->points().isEmpty())
        return std::nullopt;
    if (!touch && static_cast<const QMouseEvent*>(event)->button() != Qt::LeftButton)
        return std::nullopt;
    const QEventPoint& first = event->points().first();
    // The same event seen again while a press is active, with equal timestamp and start position,
    // does not start a second press.
    if (active && startTime == event->timestamp() && startGlobal == first.globalPosition())
        return std::nullopt;
    return WatchedPress{true, touch, first.id(), first.globalPosition(), event->timestamp(), event->pointingDevice()};
}

QPointF WatchedPress::primaryPosition(const QPointerEvent* event) const
{
    // For a mouse every point counts; for a touch only the point with the press's id does. If none
    // matches, the start position is returned.
    for (const QEventPoint& point : event->points()) {
        if (!isTouch || point.id() == primaryId)
            return point.globalPosition();
    }
    return startGlobal;
}

} // namespace kit
